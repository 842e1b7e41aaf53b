#include "tools/check/ProgramRules.h"

#include <cstring>

#include "app/JsonSupport.h"

const char* const kLedIds[kLedCount] = {"bluepower", "redpower", "shutter", "wifi"};

bool isReportedModeName(const std::string& name) {
  return name == "capture" || name == "record";
}

int ledIndexOf(const Json::Value& id) {
  if (!id.isString()) return -1;
  const std::string text = id.asString();
  for (int i = 0; i < kLedCount; ++i) {
    if (text == kLedIds[i]) return i;
  }
  return -1;
}

bool isStepLength(const Json::Value& interval) {
  // isInt() also takes a real with no fraction inside the int range, and then
  // asInt() cannot throw.
  return interval.isInt() && interval.asInt() >= 1;
}

bool isPlayedLedEntry(const Json::Value& entry) {
  return entry.isObject() && ledIndexOf(memberOf(entry, "id")) >= 0 &&
         memberOf(entry, "pattern").isString() && isStepLength(memberOf(entry, "interval"));
}

bool presetDisplayName(const Json::Value& preset, std::string& name) {
  if (!preset.isObject() || !preset.isMember("name")) return false;
  return readString(memberOf(preset, "name"), name);
}

bool isMessageId(const Json::Value& msgId) {
  return msgId.type() == Json::intValue || msgId.type() == Json::uintValue;
}
