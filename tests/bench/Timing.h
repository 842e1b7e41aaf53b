#pragma once

#include <vector>

#include "platform/Clock.h"

namespace tovrin {

// Measurements of when things happen, with the real clock, on a controller whose
// run loop turns on this thread against a camera played on loopback.

// Milliseconds (with fractions) from `start` to `end`.
double millisecondsFrom(const ClockReading& start, const ClockReading& end);

// The value below which `share` (0 to 1) of `values` lie.
double percentile(std::vector<double> values, double share);

struct DoubleSwitchTimes {
  // From the camera's write of the second switch to its receipt of the last
  // command of the preset stepped to: for presets of one command, and of more.
  std::vector<double> oneCommandMs;
  std::vector<double> severalCommandsMs;
  int missing = 0;  // double switches whose commands did not all come within 1 s
};

// Plays `trials` double switches (capture, then record within 20 to 60 ms) on a
// controller with the sample configuration.
DoubleSwitchTimes measureDoubleSwitches(int trials);

struct LedEdgeTimes {
  // How long after its due time each step edge was written, after the first.
  std::vector<double> latenessMs;
  int wrongLevels = 0;  // edges whose level was not the step's
};

// Runs the loop for `durationMs` with four two-step patterns whose step lengths
// fall across the 5 ms ticks in different ways.
LedEdgeTimes measureLedEdges(int durationMs);

}  // namespace tovrin
