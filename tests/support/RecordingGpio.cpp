#include "tests/support/RecordingGpio.h"

#include "platform/Gpio.h"
#include "tests/support/FakeClock.h"

namespace tovrin {

namespace {

std::vector<PinWrite>& writes() {
  static std::vector<PinWrite> all;
  return all;
}

}  // namespace

void writeGpio(uint8_t pin, uint8_t level) { writes().push_back({pin, level, fakeElapsedMs()}); }

const std::vector<PinWrite>& pinWrites() { return writes(); }

void clearPinWrites() { writes().clear(); }

void PrintTo(const PinWrite& write, std::ostream* out) {
  *out << "pin " << int(write.pin) << " level " << int(write.level) << " at " << write.atMs
       << " ms";
}

}  // namespace tovrin
