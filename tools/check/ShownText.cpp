#include "tools/check/ShownText.h"

#include "util/Escaped.h"

namespace tovrin::check {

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
