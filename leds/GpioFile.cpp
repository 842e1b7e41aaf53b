#include <cerrno>
#include <fstream>

#include "leds/Gpio.h"
#include "leds/GpioReport.h"

void writeGpioFile(const char* path, uint8_t pin, uint8_t level) {
  std::ofstream file(path, std::ios::out | std::ios::binary);
  if (!file.is_open()) return gpioReport().failed(path, "opened", errno);
  // Set the pin up as an output, then write its level. The stream hands all six
  // bytes to the kernel in one write when it closes.
  const char command[6] = {'c', static_cast<char>(pin), 0x01,
                           'w', static_cast<char>(pin), static_cast<char>(level)};
  file.write(command, sizeof command);
  errno = 0;
  file.close();
  if (file.fail()) return gpioReport().failed(path, "written", errno != 0 ? errno : EIO);
  gpioReport().worked(path);
}
