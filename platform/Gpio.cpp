/*
 * Binds pin writes to the control file path fixed at compile time.
 */
#include "platform/Gpio.h"

void writeGpio(uint8_t pin, uint8_t level) { writeGpioFile(TOVRIN_GPIO_PATH, pin, level); }
