#include "presets/PresetRules.h"

#include "leds/StatusLeds.h"
#include "util/JsonSupport.h"
#include "util/Utf8.h"

bool presetDisplayName(const Json::Value& preset, std::string& name) {
  if (!preset.isObject() || !preset.isMember("name")) return false;
  return readString(memberOf(preset, "name"), name);
}

int statusLedIndexOf(const Json::Value& id) {
  if (!id.isString()) return -1;
  for (int i = 0; i < kStatusLedCount; ++i) {
    // Compared as JSON strings, so that an id with a NUL inside names no LED.
    if (id == Json::Value(kStatusLeds[i].id)) return i;
  }
  return -1;
}

bool isStepLength(const Json::Value& interval) {
  // isInt() also takes a real with no fraction inside the int range, and then
  // asInt() cannot throw.
  return interval.isInt() && interval.asInt() >= 1;
}

bool messageNestsTooDeep(const Json::Value& message) {
  return message.isObject() && nestingDepth(message) > kMessageDepthLimit;
}

bool holdsOnlyUtf8(const Json::Value& value) {
  if (value.isString()) return firstNonUtf8Byte(value.asString()) == std::string::npos;
  if (value.isArray()) {
    for (const Json::Value& element : value) {
      if (!holdsOnlyUtf8(element)) return false;
    }
  }
  if (value.isObject()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (firstNonUtf8Byte(it.name()) != std::string::npos || !holdsOnlyUtf8(*it)) return false;
    }
  }
  return true;
}
