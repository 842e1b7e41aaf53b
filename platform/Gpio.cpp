#include "platform/Gpio.h"

namespace tovrin {

void writeGpio(uint8_t pin, uint8_t level) { writeGpioFile(TOVRIN_GPIO_PATH, pin, level); }

}  // namespace tovrin
