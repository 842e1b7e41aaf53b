#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace tovrin {

// A pin write that records in place of the GPIO file, linked into test binaries
// in place of the real one (RecordingGpio.cpp defines writeGpio()). Each write
// carries the hand-set clock's reading (FakeClock.h).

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
