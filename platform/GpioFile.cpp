#include <fstream>

#include "platform/Gpio.h"

std::array<char, 6> gpioRecord(uint8_t pin, uint8_t level) {
  return {'c', static_cast<char>(pin), 0x01, 'w', static_cast<char>(pin), static_cast<char>(level)};
}

void writeGpioFile(const char* path, uint8_t pin, uint8_t level) {
  std::ofstream file(path, std::ios::out | std::ios::binary);
  if (!file.is_open()) return;
  // The stream hands all six bytes to the kernel in one write when it closes.
  const std::array<char, 6> command = gpioRecord(pin, level);
  file.write(command.data(), command.size());
}
