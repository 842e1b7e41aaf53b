/*
 * Looks up and converts JSON values so that a wrong kind, an absent member or an index past the
 * end gives the shared null value or false. The lookups feed straight into readInt and readString,
 * and parseJson measures the nesting before it lets the reader start, since the reader throws on
 * text that is too deep.
 */
#include "app/JsonSupport.h"

#include <json/reader.h>
#include <json/writer.h>

std::string styledForm(const Json::Value& value) {
  Json::StyledWriter writer;
  return writer.write(value);
}

const Json::Value& memberOf(const Json::Value& value, const char* name) {
  return memberOf(value, std::string(name));
}

const Json::Value& memberOf(const Json::Value& value, const std::string& name) {
  if (!value.isObject()) return Json::Value::nullSingleton();
  const Json::Value* found = value.find(name.data(), name.data() + name.size());
  return found ? *found : Json::Value::nullSingleton();
}

const Json::Value& elementOf(const Json::Value& value, unsigned index) {
  if (!value.isArray() || index >= value.size()) return Json::Value::nullSingleton();
  return value[index];
}

bool readInt(const Json::Value& value, int& out) {
  // Null converts, so an absent member reads as 0. Where the value does not convert, out keeps
  // what it held.
  if (!value.isConvertibleTo(Json::intValue)) return false;
  out = value.asInt();
  return true;
}

bool readString(const Json::Value& value, std::string& out) {
  // Null gives an empty string, numbers and booleans give their text; arrays and objects are
  // refused.
  if (!value.isConvertibleTo(Json::stringValue)) return false;
  out = value.asString();
  return true;
}

bool exceedsReaderDepth(const char* begin, const char* end) {
  // Counts open containers outside strings and comments. The reader throws when it
  // starts a value (container or scalar) with kReaderDepthLimit containers open.
  const std::size_t size = static_cast<std::size_t>(end - begin);
  int open = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = begin[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ':') continue;
    if (c == '/' && i + 1 < size && begin[i + 1] == '*') {
      i += 2;
      while (i + 1 < size && !(begin[i] == '*' && begin[i + 1] == '/')) ++i;
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < size && begin[i + 1] == '/') {
      while (i < size && begin[i] != '\n' && begin[i] != '\r') ++i;
      continue;
    }
    if (c == ']' || c == '}') {
      if (open == 0 || --open == 0) return false;  // the first value has ended
      continue;
    }
    // Tested before a container is counted: with a limit of 3, `[[[]]]` passes, but the 1 in
    // `[[[1]]]` meets open == 3 and returns true.
    if (open >= kReaderDepthLimit) return true;
    if (c == '"') {
      for (++i; i < size && begin[i] != '"'; ++i) {
        // Steps over the escaped character, so that an escaped quote does not end the string and
        // expose its brackets to the count.
        if (begin[i] == '\\') ++i;
      }
    } else if (c == '[' || c == '{') {
      ++open;
    }
  }
  return false;
}

bool parseJson(const char* begin, const char* end, Json::Value& value) {
  if (exceedsReaderDepth(begin, end)) return false;
  Json::Reader reader;
  return reader.parse(begin, end, value, true);
}
