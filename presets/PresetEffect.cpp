#include "presets/PresetEffect.h"

#include <algorithm>
#include <utility>

#include "presets/PresetRules.h"
#include "util/JsonSupport.h"
#include "util/Utf8.h"

namespace tovrin {

const std::vector<const char*> kPresetMembers = {"name", "leds", "messages"};
const std::vector<const char*> kLedEntryMembers = {"id", "pattern", "interval"};

namespace {

// Index into kStatusLeds of the LED an "id" names, exactly so, or -1 for anything
// else, a string of another case included.
int statusLedIndexOf(const Json::Value& id) {
  if (!id.isString()) return -1;
  for (int i = 0; i < kStatusLedCount; ++i) {
    // Compared as JSON strings, so that an id with a NUL inside names no LED.
    if (id == Json::Value(kStatusLeds[i].id)) return i;
  }
  return -1;
}

// A step length the LED channels can play: whole milliseconds from 1 to 2147483647.
// An integral real such as 100.0 counts; 100.5, true or a string does not.
bool isStepLength(const Json::Value& interval) {
  // isInt() also takes a real with no fraction inside the int range, and then
  // asInt() cannot throw.
  return interval.isInt() && interval.asInt() >= 1;
}

// The writer reads any byte that is not UTF-8 as the start of a character and
// sends something else, member names included.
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

PassedOver& passOver(PresetEffect& effect, PassedOverWhy why, const Json::Value& value,
                     unsigned index = 0) {
  PassedOver part;
  part.why = why;
  part.value = &value;
  part.index = index;
  effect.passedOver.push_back(std::move(part));
  return effect.passedOver.back();
}

void readIgnoredMembers(PresetEffect& effect, const Json::Value& object,
                        const std::vector<const char*>& read, PassedOverWhy why,
                        unsigned index = 0) {
  for (const std::string& member : object.getMemberNames()) {
    if (std::find(read.begin(), read.end(), member) != read.end()) continue;
    passOver(effect, why, object[member], index).member = member;
  }
}

void readName(PresetEffect& effect, const Json::Value& preset) {
  if (!preset.isMember("name")) {
    passOver(effect, PassedOverWhy::kNoName, preset);
    return;
  }
  const Json::Value& name = preset["name"];
  effect.named = readString(name, effect.name);
  if (!effect.named) passOver(effect, PassedOverWhy::kNameNotText, name);
}

// A later entry for the same LED replaces an earlier one.
void play(PresetEffect& effect, int led, const Json::Value& entry, unsigned index) {
  PlayedLed& played = effect.leds[led];
  if (played.entry) {
    passOver(effect, PassedOverWhy::kLedEntryReplaced, *played.entry, played.index).replacedBy =
        &entry;
  }
  played.entry = &entry;
  played.index = index;
  played.stepMs = static_cast<uint32_t>(entry["interval"].asInt());
  played.pattern = entry["pattern"].asString();
}

void readLedEntry(PresetEffect& effect, const Json::Value& entry, unsigned index) {
  if (!entry.isObject()) {
    passOver(effect, PassedOverWhy::kLedEntryNotAnObject, entry, index);
    return;
  }
  readIgnoredMembers(effect, entry, kLedEntryMembers, PassedOverWhy::kIgnoredLedEntryMember, index);
  const std::size_t first = effect.passedOver.size();
  for (const char* member : kLedEntryMembers) {
    if (!entry.isMember(member)) {
      passOver(effect, PassedOverWhy::kLedMemberMissing, entry, index).member = member;
    }
  }
  // With a member missing, the others are not looked at.
  if (effect.passedOver.size() == first) {
    const Json::Value& id = entry["id"];
    const Json::Value& pattern = entry["pattern"];
    const Json::Value& interval = entry["interval"];
    const int led = statusLedIndexOf(id);
    if (led < 0) passOver(effect, PassedOverWhy::kUnknownLed, id, index);
    if (!pattern.isString()) passOver(effect, PassedOverWhy::kPatternNotText, pattern, index);
    if (!isStepLength(interval)) {
      passOver(effect, PassedOverWhy::kNotAStepLength, interval, index);
    }
    if (effect.passedOver.size() == first) {
      play(effect, led, entry, index);
      return;
    }
  }
  for (std::size_t i = first + 1; i < effect.passedOver.size(); ++i) {
    effect.passedOver[i].sameEntryAsBefore = true;
  }
}

void readLeds(PresetEffect& effect, const Json::Value& leds) {
  if (!leds.isArray()) {
    passOver(effect, PassedOverWhy::kLedsNotAnArray, leds);
    return;
  }
  for (unsigned i = 0; i < leds.size(); ++i) readLedEntry(effect, leds[i], i);
}

void readMessages(PresetEffect& effect, const Json::Value& messages) {
  if (!messages.isArray()) {
    passOver(effect, PassedOverWhy::kMessagesNotAnArray, messages);
    return;
  }
  for (unsigned i = 0; i < messages.size(); ++i) {
    const Json::Value& message = messages[i];
    if (!message.isObject()) {
      passOver(effect, PassedOverWhy::kMessageNotAnObject, message, i);
    } else if (nestingDepth(message) > kMessageDepthLimit) {
      passOver(effect, PassedOverWhy::kMessageTooDeep, message, i);
    } else if (!holdsOnlyUtf8(message)) {
      passOver(effect, PassedOverWhy::kMessageNotUtf8, message, i);
    } else {
      effect.messages.push_back(SentMessage{i, &message});
    }
  }
}

}  // namespace

PresetEffect decodePreset(const Json::Value& preset) {
  PresetEffect effect;
  if (!preset.isObject()) {
    passOver(effect, PassedOverWhy::kPresetNotAnObject, preset);
    return effect;
  }
  effect.isObject = true;
  readIgnoredMembers(effect, preset, kPresetMembers, PassedOverWhy::kIgnoredPresetMember);
  readName(effect, preset);
  if (preset.isMember("leds")) readLeds(effect, preset["leds"]);
  if (preset.isMember("messages")) readMessages(effect, preset["messages"]);
  return effect;
}

}  // namespace tovrin
