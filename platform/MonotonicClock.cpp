#include <time.h>

#include "platform/Clock.h"

namespace tovrin {

ClockReading readClock() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  ClockReading reading;
  reading.seconds = now.tv_sec;
  // Truncates: 1,999 ns gives 1, and the result stays below a million.
  reading.microseconds = now.tv_nsec / 1000;
  return reading;
}

uint32_t realWaitMs(uint32_t ms) { return ms; }

}  // namespace tovrin
