/*
 * Passes pin writes to writeGpioFile on the set path; a null path drops them.
 */
#include "tests/alloc/FileGpio.h"

#include "leds/Gpio.h"

namespace {

const char* gpioPath = nullptr;

}  // namespace

void setGpioFile(const char* path) { gpioPath = path; }

void writeGpio(uint8_t pin, uint8_t level) {
  if (gpioPath) writeGpioFile(gpioPath, pin, level);
}
