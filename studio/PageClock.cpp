#include "platform/Clock.h"
#include "studio/PageWorld.h"

namespace tovrin {

// The page's clock: it moves only when the page advances it.
ClockReading readClock() {
  const uint32_t ms = studio::pageWorld().nowMs;
  ClockReading reading;
  reading.seconds = ms / 1000;
  reading.microseconds = static_cast<int64_t>(ms % 1000) * 1000;
  return reading;
}

// The page moves its clock a tick at a time and runs one pass per tick.
uint32_t realWaitMs(uint32_t) { return 0; }

}  // namespace tovrin
