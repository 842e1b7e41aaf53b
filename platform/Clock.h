#pragma once

#include <cstdint>

namespace tovrin {

// One reading of the clock that elapsed times count from.
struct ClockReading {
  int64_t seconds = 0;
  int64_t microseconds = 0;
};

// Reads the monotonic clock, so that setting the camera's wall clock cannot move
// a click window or an LED step. The program links the real clock; tests link a
// clock they set by hand.
ClockReading readClock();

// How long, in real time, the run loop may sleep for `ms` of this clock: `ms` for
// the real clock; 0 for a clock that moves only when its owner moves it (a test's,
// the page's), where sleeping would only hold the owner up.
uint32_t realWaitMs(uint32_t ms);

// Milliseconds from start to now, wrapping as an unsigned 32-bit number.
uint32_t millisecondsBetween(const ClockReading& start, const ClockReading& now);

}  // namespace tovrin
