#include "presets/PresetRules.h"

#include "leds/StatusLeds.h"
#include "util/JsonSupport.h"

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
