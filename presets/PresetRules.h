#pragma once

#include <json/value.h>

#include <string>

#include "util/JsonSupport.h"

// How a preset is read, by the program and by the checker alike.

// The text the program logs for a preset's "name": false when the preset is no
// object, has no "name" or one that does not read as a string.
bool presetDisplayName(const Json::Value& preset, std::string& name);

// Index into kStatusLeds (leds/StatusLeds.h) of the LED an entry's "id" names,
// exactly so, or -1 for anything else, a string of another case included.
int statusLedIndexOf(const Json::Value& id);

// A step length the LED channels can play: whole milliseconds from 1 to 2147483647.
// An integral real such as 100.0 counts; 100.5, true or a string does not.
bool isStepLength(const Json::Value& interval);

// Where a preset's message stands in tovrin.json: the file, a section, its "modes",
// the preset, its "messages", the message.
constexpr int kMessageLevelInConfig = 6;

// Deepest nesting the program keeps of tovrin.json: a message at its level with
// kMessageDepthLimit levels of its own. At load a message nested deeper than
// kMessageDepthLimit is left out of its preset, and any other value below this
// level is left out of the object or array holding it, so that the logged
// configuration stays within a small multiple of the file.
constexpr int kConfigDepthLimit = kMessageLevelInConfig - 1 + kMessageDepthLimit;

// True when the program leaves this object out of its preset's "messages" at load.
bool messageNestsTooDeep(const Json::Value& message);

// True when every string in `value`, member names included, is well-formed UTF-8.
// The writer reads any other byte as the start of a character and sends something
// else, so a message that is not is never sent.
bool holdsOnlyUtf8(const Json::Value& value);
