#include "tests/support/FileGpio.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Gpio.h"

namespace tovrin {

namespace {

const char* gpioPath = nullptr;
std::vector<TimedPinWrite>* writeLog = nullptr;

}  // namespace

void setGpioFile(const char* path) { gpioPath = path; }

void logPinWrites(std::vector<TimedPinWrite>* log) { writeLog = log; }

void writeGpio(uint8_t pin, uint8_t level) {
  if (gpioPath) writeGpioFile(gpioPath, pin, level);
  if (writeLog) writeLog->push_back({pin, level, readClock()});
}

ScratchGpioFile::ScratchGpioFile() {
  // In memory where there is a tmpfs, as the kernel's control file is: a file on
  // disk that is truncated and rewritten can stall its close for tens of
  // milliseconds while the filesystem writes it out.
  for (const char* pattern : {"/dev/shm/tovrin-test-gpio-XXXXXX", "/tmp/tovrin-test-gpio-XXXXXX"}) {
    std::strcpy(path_, pattern);
    const int fd = mkstemp(path_);
    if (fd >= 0) {
      close(fd);
      return;
    }
  }
  std::perror("mkstemp");
  std::exit(1);
}

ScratchGpioFile::~ScratchGpioFile() { std::remove(path_); }

}  // namespace tovrin
