#include "tools/check/ProgramRules.h"

#include <cctype>
#include <cstring>

#include "tools/check/EditDistance.h"
#include "tools/check/Quote.h"
#include "util/JsonSupport.h"

bool isReportedModeName(const std::string& name) { return name == "capture" || name == "record"; }

std::string knownLedIds() {
  std::string list;
  for (int i = 0; i < kStatusLedCount; ++i) {
    if (i > 0) list += i + 1 == kStatusLedCount ? " and " : ", ";
    list += quoted(kStatusLeds[i].id);
  }
  return list;
}

bool isPlayedLedEntry(const Json::Value& entry) {
  return entry.isObject() && statusLedIndexOf(memberOf(entry, "id")) >= 0 &&
         memberOf(entry, "pattern").isString() && isStepLength(memberOf(entry, "interval"));
}

bool isMessageId(const Json::Value& msgId) {
  return msgId.type() == Json::intValue || msgId.type() == Json::uintValue;
}

namespace {

std::string trimmedLowerCase(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  std::string out = text.substr(first, last - first + 1);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

const char* closestLedId(const Json::Value& id) {
  if (!id.isString()) return nullptr;
  const std::string text = trimmedLowerCase(id.asString());
  if (text.empty()) return nullptr;
  const char* closest = nullptr;
  std::size_t best = 3;  // more than two letters off is no near miss
  for (const StatusLed& led : kStatusLeds) {
    const char* known = led.id;
    const std::size_t distance = editDistance(text, known);
    if (distance < best) {
      best = distance;
      closest = known;
    }
  }
  return closest;
}

bool isWholeNumberWrittenAsReal(const Json::Value& value) {
  return value.type() == Json::realValue && value.isInt64();
}
