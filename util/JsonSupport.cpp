#include "util/JsonSupport.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <exception>

namespace tovrin {

std::string styledForm(const Json::Value& value) {
  Json::StyledWriter writer;
  return writer.write(value);
}

// A scalar or an empty container counts 1, so {"a":[1]} gives 3.
int nestingDepth(const Json::Value& value) {
  int deepest = 0;
  if (value.isArray() || value.isObject()) {
    for (const Json::Value& child : value) deepest = std::max(deepest, nestingDepth(child));
  }
  return deepest + 1;
}

const Json::Value& memberOf(const Json::Value& value, const char* name) {
  return memberOf(value, std::string(name));
}

const Json::Value& memberOf(const Json::Value& value, const std::string& name) {
  if (!value.isObject()) return Json::Value::nullSingleton();
  // find adds no member, unlike the non-const operator[].
  const Json::Value* found = value.find(name.data(), name.data() + name.size());
  return found ? *found : Json::Value::nullSingleton();
}

const Json::Value& elementOf(const Json::Value& value, unsigned index) {
  if (!value.isArray() || index >= value.size()) return Json::Value::nullSingleton();
  return value[index];
}

bool readInt(const Json::Value& value, int& out) {
  // The library also converts null, to 0, so a missing member reads as 0 with true. On false, out
  // is untouched.
  if (!value.isConvertibleTo(Json::intValue)) return false;
  out = value.asInt();
  return true;
}

bool readString(const Json::Value& value, std::string& out) {
  if (!value.isConvertibleTo(Json::stringValue)) return false;
  out = value.asString();
  return true;
}

ParseResult parseJsonWith(Json::Reader& reader, const char* begin, const char* end,
                          Json::Value& value) {
  // The one exception the library raises while reading. Predicting it from the
  // text would mean copying the reader's grammar, quirks and all.
  try {
    return reader.parse(begin, end, value, true) ? ParseResult::Parsed : ParseResult::Failed;
  } catch (const std::exception&) {
    // Drops whatever was read before the exception.
    value = Json::Value();
    return ParseResult::TooDeep;
  }
}

bool parseJson(const char* begin, const char* end, Json::Value& value) {
  Json::Reader reader;
  return parseJsonWith(reader, begin, end, value) == ParseResult::Parsed;
}

}  // namespace tovrin
