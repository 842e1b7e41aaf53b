#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Simulator.h"

namespace tovrin {

// One LED of a preset as the configuration gives it.
struct LedPattern {
  std::string led;  // "bluepower", "redpower", "shutter" or "wifi"
  std::string pattern;
  int intervalMs;
};

// One pin write a pattern makes: `offsetMs` after the pattern started, the LED
// shown "on" or "off".
struct ExpectedLedWrite {
  int offsetMs;
  std::string state;
};

// The writes `pattern` makes in its first `durationMs`: one at every change of
// step whose character is '1' or '0' (the first at offset 0), none for other
// characters.
std::vector<ExpectedLedWrite> expectedLedWrites(const LedPattern& pattern, int durationMs);

// How late a write may come when the machine held the program back.
constexpr int kLateUnderLoadMs = 150;

// Checks the simulator's "led <name> on|off" entries of one LED in
// [startMs, endMs) against the pattern started at `startMs`: the same writes in
// the same order, each within `slackMs` of its due time, but for one in ten (at
// least one) that may come up to kLateUnderLoadMs late. Pick the window so that
// no step edge falls within the slack of `endMs`.
::testing::AssertionResult ledFollowsPattern(const std::vector<TimelineEntry>& timeline,
                                             const LedPattern& pattern, int startMs, int endMs,
                                             int slackMs);

// The time of the first "led" entry at or after `fromMs`; -1 when there is none.
int firstLedTime(const std::vector<TimelineEntry>& timeline, int fromMs);

}  // namespace tovrin
