/*
 * Gives the benchmarks a writeGpio that writes to a chosen file, appends to a caller's log, or
 * does both; a null path or log switches that half off.
 */
#include "tests/bench/BenchGpio.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "leds/Gpio.h"

namespace {

const char* gpioPath = nullptr;
std::vector<TimedPinWrite>* writeLog = nullptr;

}  // namespace

void setBenchGpioFile(const char* path) { gpioPath = path; }

void logPinWrites(std::vector<TimedPinWrite>* log) { writeLog = log; }

void writeGpio(uint8_t pin, uint8_t level) {
  if (gpioPath) writeGpioFile(gpioPath, pin, level);
  // Read after the file write, so the logged time follows it.
  if (writeLog) writeLog->push_back({pin, level, readClock()});
}

ScratchGpioFile::ScratchGpioFile() {
  std::strcpy(path_, "/tmp/tovrin-bench-gpio-XXXXXX");
  const int fd = mkstemp(path_);
  if (fd < 0) {
    std::perror("mkstemp");
    std::exit(1);
  }
  close(fd);
}

ScratchGpioFile::~ScratchGpioFile() { std::remove(path_); }
