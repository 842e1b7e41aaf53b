#include "platform/Gpio.h"
#include "studio/PageWorld.h"

namespace tovrin {

// The same six bytes the control file gets, for the page's camera to read.
void writeGpio(uint8_t pin, uint8_t level) {
  const std::array<char, 6> command = gpioRecord(pin, level);
  studio::pageWorld().gpioRecords.append(command.data(), command.size());
}

}  // namespace tovrin
