#include <cerrno>
#include <fstream>

#include "platform/Gpio.h"
#include "platform/GpioReport.h"

std::array<char, 6> gpioRecord(uint8_t pin, uint8_t level) {
  return {'c', static_cast<char>(pin), 0x01, 'w', static_cast<char>(pin), static_cast<char>(level)};
}

void writeGpioFile(const char* path, uint8_t pin, uint8_t level) {
  std::ofstream file(path, std::ios::out | std::ios::binary);
  if (!file.is_open()) return gpioReport().failed(path, "opened", errno);
  // The stream hands all six bytes to the kernel in one write when it closes.
  const std::array<char, 6> command = gpioRecord(pin, level);
  file.write(command.data(), command.size());
  errno = 0;
  file.close();
  if (file.fail()) return gpioReport().failed(path, "written", errno != 0 ? errno : EIO);
  gpioReport().worked(path);
}
