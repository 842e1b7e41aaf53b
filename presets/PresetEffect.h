#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "leds/StatusLeds.h"

namespace tovrin {

// What applying one preset does, read once from its value. The program plays it
// (app/ApplyPreset.cpp); the loader (presets/ConfigLoader.h) decodes every preset
// once and leaves out the messages it says are too deep, and the checker prints
// and explains the loader's decodings; none of them reads a preset's members for
// itself.

// The members read of a preset and of an LED entry; any other is ignored.
extern const std::vector<const char*> kPresetMembers;
extern const std::vector<const char*> kLedEntryMembers;

// The pattern one LED plays.
struct PlayedLed {
  const Json::Value* entry = nullptr;  // the entry that won; null when the LED stays dark
  unsigned index = 0;                  // of that entry in "leds"
  uint32_t stepMs = 0;
  std::string pattern;
};

// A message that goes out, as written; the sender adds the session's token.
struct SentMessage {
  unsigned index = 0;  // in "messages"
  const Json::Value* message = nullptr;
};

enum class PassedOverWhy {
  kPresetNotAnObject,    // nothing plays or goes out, but the patterns before stop
  kIgnoredPresetMember,  // `member` names it; `value` is the member's
  kNoName,               // `value` is the preset
  kNameNotText,          // a "name" that reads as no string
  kLedsNotAnArray,       // no LED entry plays
  kLedEntryNotAnObject,
  kIgnoredLedEntryMember,  // `member` names it; `value` is the member's
  kLedMemberMissing,       // one for each member missing, named by `member`; `value` is the entry
  kUnknownLed,             // `value` is the "id"
  kPatternNotText,         // `value` is the "pattern"
  kNotAStepLength,         // `value` is the "interval"
  kLedEntryReplaced,       // a later entry for the same LED, `replacedBy`, plays instead
  kMessagesNotAnArray,     // no message goes out
  kMessageNotAnObject,
  kMessageTooDeep,  // left out of its preset at load, so never met when applying
  kMessageNotUtf8,  // it would reach the camera altered
};

// One part of a preset that applying it passes over, why, and where.
struct PassedOver {
  PassedOverWhy why;
  // What is passed over: the member, entry, message or preset; see PassedOverWhy.
  const Json::Value* value = nullptr;
  // The LED entry's or message's place in its list.
  unsigned index = 0;
  // A further reason to pass over the same LED entry as the record before; the
  // program acts on the first, the checker reports each.
  bool sameEntryAsBefore = false;
  std::string member;
  const Json::Value* replacedBy = nullptr;  // kLedEntryReplaced: the later entry
};

struct PresetEffect {
  bool isObject = false;
  // The text the log shows for "name", when it shows one.
  bool named = false;
  std::string name;
  PlayedLed leds[kStatusLedCount];  // in the order of kStatusLeds
  std::vector<SentMessage> messages;
  std::vector<PassedOver> passedOver;  // in the order the preset is read
};

// Reads `preset`, one element of a mode's "modes" of any kind. The result points
// into `preset`, which must outlive it.
PresetEffect decodePreset(const Json::Value& preset);

}  // namespace tovrin
