#include "tools/check/ShownText.h"

#include <cstdio>
#include <cstring>

#include "util/Utf8.h"

namespace tovrin::check {

namespace {

void appendEscapedByte(std::string& out, unsigned char byte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
  out += escaped;
}

// A C1 control character, U+0080 to U+009F, which a terminal may act on as it
// does on ESC and a letter.
bool isC1Control(const std::string& text, std::size_t at, std::size_t length) {
  return length == 2 && static_cast<unsigned char>(text[at]) == 0xc2 &&
         static_cast<unsigned char>(text[at + 1]) < 0xa0;
}

// `text` with each byte of `backslashed` after a backslash, and each control byte
// (the line feed too unless `keepLineFeeds`), C1 control character and byte that
// would print as a broken character as \xNN.
std::string escaped(const std::string& text, const char* backslashed, bool keepLineFeeds) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const unsigned char byte = static_cast<unsigned char>(c);
    const std::size_t length = utf8SequenceLength(text, i);
    if (c != '\0' && std::strchr(backslashed, c)) {
      out += '\\';
      out += c;
    } else if ((byte < 0x20 && !(keepLineFeeds && c == '\n')) || byte == 0x7f || length == 0) {
      appendEscapedByte(out, byte);
    } else if (isC1Control(text, i, length)) {
      appendEscapedByte(out, byte);
      appendEscapedByte(out, static_cast<unsigned char>(text[i + 1]));
      i += length;
      continue;
    } else {
      out.append(text, i, length);
      i += length;
      continue;
    }
    ++i;
  }
  return out;
}

}  // namespace

std::string quoted(const std::string& text) { return "\"" + escaped(text, "\"\\", false) + "\""; }

std::string printable(const std::string& text) { return escaped(text, "", true); }

std::string shownFileName(const std::string& name) { return escaped(name, "\\", false); }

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

}  // namespace tovrin::check
