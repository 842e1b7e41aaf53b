#pragma once

#include <string>

namespace tovrin {

// Configurations that keep the program busy while a test does something to it.

// A configuration whose one record preset sends `count` messages of `size`
// bytes each.
std::string floodConfig(int count, int size);

// A configuration whose presets play fast LED patterns and send one message.
std::string blinkingConfig();

// The "leds" array of a preset with four LEDs stepping together every 100 ms, two
// lit at each step: all four pins change ten times a second.
extern const char* const kFourLedsStepping100Ms;

// A configuration whose one record preset, "still", plays `leds` (a "leds" array)
// and sends one message of type "still", which shows the preset was applied.
std::string stillPresetConfig(const std::string& leds = "[]");

}  // namespace tovrin
