#include "tools/check/Quote.h"

#include <cstdio>

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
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
