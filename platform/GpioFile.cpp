#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Gpio.h"
#include "platform/GpioReport.h"

namespace tovrin {

std::array<char, 6> gpioRecord(uint8_t pin, uint8_t level) {
  return {'c', static_cast<char>(pin), 0x01, 'w', static_cast<char>(pin), static_cast<char>(level)};
}

// The system calls themselves, not a stream: a stream's construction, buffer and
// locale cost some 4,000 instructions a write on the camera's core, four times
// over at each LED step, more than the rest of the step's pass. Opened as a
// stream opens for writing (created when missing, emptied), so that a desk
// preview's file behaves as before.
void writeGpioFile(const char* path, uint8_t pin, uint8_t level) {
  const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return gpioReport().failed(path, "opened", errno);
  // All six bytes in one write: the kernel takes a record per write.
  const std::array<char, 6> command = gpioRecord(pin, level);
  const ssize_t written = write(file, command.data(), command.size());
  const int writeError = written < 0 ? errno : 0;
  const bool closed = close(file) == 0;
  const int closeError = errno;
  if (written != static_cast<ssize_t>(command.size()) || !closed) {
    const int why = writeError != 0 ? writeError : !closed ? closeError : EIO;
    return gpioReport().failed(path, "written", why);
  }
  gpioReport().worked(path);
}

}  // namespace tovrin
