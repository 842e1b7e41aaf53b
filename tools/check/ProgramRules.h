#pragma once

#include <json/value.h>

#include <string>

#include "leds/StatusLeds.h"
#include "presets/PresetRules.h"

// How the program reads a preset, in one place for the checks and the summary.
// Where the program states a rule itself, it is the program's: the LED table in
// leds/StatusLeds.h; the LED ids, the step-length rule and a preset's logged name
// in presets/PresetRules.h. The rest, which the program does not need as a rule
// of its own, is here.

// The camera mode names the camera reports; other modes are reached only when the
// camera reports that name as its system mode.
bool isReportedModeName(const std::string& name);

// Every LED id for a message, in the order of kStatusLeds:
// "bluepower", "redpower", "shutter" and "wifi".
std::string knownLedIds();

// The LED id a user most likely meant by an unknown `id`: the same name but for
// case or surrounding spaces, or one or two letters off; nullptr when none is close.
const char* closestLedId(const Json::Value& id);

// True when the program plays this LED entry: an object with a known "id", a string
// "pattern" and a valid "interval".
bool isPlayedLedEntry(const Json::Value& entry);

// A JSON integer, written without a fraction or exponent; the message is sent as
// written, so 2.0 would go out as 2.0.
bool isMessageId(const Json::Value& msgId);

// A real with no fraction in the integer range, such as 2.0 or 2e0.
bool isWholeNumberWrittenAsReal(const Json::Value& value);
