#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "leds/StatusLeds.h"
#include "presets/PresetRules.h"

namespace tovrin::check {

// What the checks and the summary need to know of the program beyond what
// decodePreset (presets/PresetEffect.h) says a preset does: the LED table is
// leds/StatusLeds.h, the nesting bounds presets/PresetRules.h. The rest, which
// the program does not need as a rule of its own, is here.

// The camera mode names the camera reports; other modes are reached only when the
// camera reports that name as its system mode.
bool isReportedModeName(const std::string& name);

// How many of `mode`'s presets a switch or the camera's mode reply can apply:
// all of capture's and record's; of another mode's, those within record's list,
// whose index it shares, and at least the first.
unsigned presetsEverApplied(const Json::Value& root, const std::string& mode);

// Every LED id for a message, in the order of kStatusLeds:
// "bluepower", "redpower", "shutter" and "wifi".
std::string knownLedIds();

// The LED id a user most likely meant by an unknown `id`: the same name but for
// case or surrounding spaces, or one or two letters off; nullptr when none is close.
const char* closestLedId(const Json::Value& id);

// The name among `known` a user most likely meant by `text`: the same but for
// case or surrounding spaces, or a letter or two off (one for a name of two or
// three letters); nullptr when none is close.
const char* closestName(const std::string& text, const std::vector<const char*>& known);

// A JSON integer the reader keeps as one: written without a fraction or
// exponent, within 64 bits. Any other number is a real, which goes out as the
// writer writes it (2e0 as 2.0).
bool isMessageId(const Json::Value& msgId);

// A scalar as the program writes it in what it logs and sends, such as
// 0.29999999999999999 for 0.3.
std::string writtenForm(const Json::Value& scalar);

// What the program does with the camera's reply to a preset message whose reply
// it takes for one of its own (by msg_id and type); "" for any other message.
std::string ownReplyEffect(const Json::Value& message);

}  // namespace tovrin::check
