#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace tovrin {

// Stand-ins for the clock and the GPIO file, linked into test binaries in place of
// the real ones.

// Makes readClock() return a reading `ms` milliseconds after a zero start time, so
// a controller whose run() has not started reads elapsedMs() == ms.
void setFakeElapsedMs(uint32_t ms);
uint32_t fakeElapsedMs();
// How many times readClock() has been called since the process started.
unsigned fakeClockReadings();

struct PinWrite {
  uint8_t pin;
  uint8_t level;
  uint32_t atMs;  // fake clock reading when it was written
  bool operator==(const PinWrite& other) const {
    return pin == other.pin && level == other.level && atMs == other.atMs;
  }
};

// Lets test failures show pin writes as "pin 54 level 1 at 1000 ms".
void PrintTo(const PinWrite& write, std::ostream* out);

// Every writeGpio() call since the last clearPinWrites(), in order.
const std::vector<PinWrite>& pinWrites();
void clearPinWrites();

}  // namespace tovrin
