#include "tools/check/Quote.h"

#include <cstdio>

#include "util/Utf8.h"

namespace {

void appendEscapedByte(std::string& out, unsigned char byte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
  out += escaped;
}

}  // namespace

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const unsigned char byte = static_cast<unsigned char>(c);
    const std::size_t length = utf8SequenceLength(text, i);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f || length == 0) {
      // Control bytes, and bytes that would print as a broken character.
      appendEscapedByte(out, byte);
    } else {
      out.append(text, i, length);
      i += length;
      continue;
    }
    ++i;
  }
  return out + "\"";
}

std::string stepsAsPlayed(const std::string& pattern) {
  std::string out;
  for (const char c : pattern) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += '\'';
    if (byte < 0x20 || byte >= 0x7f || c == '\'' || c == '\\') {
      appendEscapedByte(out, byte);
    } else {
      out += c;
    }
    out += '\'';
  }
  return out;
}

std::string describeValue(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue:
      return "null";
    case Json::stringValue:
      return quoted(value.asString());
    case Json::arrayValue:
      return "an array";
    case Json::objectValue:
      return "an object";
    default:
      // Numbers and booleans convert to text without throwing.
      return value.asString();
  }
}
