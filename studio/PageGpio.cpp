#include "leds/Gpio.h"
#include "studio/PageWorld.h"

// The same six bytes the control file gets, for the page's camera to read.
void writeGpio(uint8_t pin, uint8_t level) {
  const char command[6] = {'c', static_cast<char>(pin), 0x01,
                           'w', static_cast<char>(pin), static_cast<char>(level)};
  pageWorld().gpioRecords.append(command, sizeof command);
}
