#pragma once

#include <json/value.h>

#include <string>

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
