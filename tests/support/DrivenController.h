#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace tovrin {

class ModeController;

// For tests that drive the controller directly, with the hand-set clock.

// Parses a configuration the way the program loads one; a text that does not load
// fails the calling test.
Json::Value configFrom(const std::string& text);

// Runs the controller's LED tick once for every millisecond from `fromMs` to
// `toMs`, both included, as a run loop turning about once a millisecond would.
void tickLedsEachMs(ModeController& controller, uint32_t fromMs, uint32_t toMs);

}  // namespace tovrin
