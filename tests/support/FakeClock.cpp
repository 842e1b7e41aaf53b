#include "tests/support/FakeClock.h"

#include "platform/Clock.h"

namespace tovrin {

namespace {

uint32_t currentMs = 0;
unsigned readings = 0;

}  // namespace

void setFakeElapsedMs(uint32_t ms) { currentMs = ms; }

uint32_t fakeElapsedMs() { return currentMs; }

unsigned fakeClockReadings() { return readings; }

ClockReading readClock() {
  ++readings;
  ClockReading reading;
  reading.seconds = currentMs / 1000;
  reading.microseconds = static_cast<int64_t>(currentMs % 1000) * 1000;
  return reading;
}

// The test moves the clock: waiting on it would only slow the test.
uint32_t realWaitMs(uint32_t) { return 0; }

}  // namespace tovrin
