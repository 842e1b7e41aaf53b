#pragma once

#include <cstdint>
#include <vector>

#include "platform/Clock.h"

namespace tovrin {

// This binary's writeGpio: the real pin write (the control file opened, written
// and closed each time, as on the camera), aimed at a file the test chose, and a
// log of when each write happened by the program's own clock.

// Where pin commands go; nullptr writes nothing.
void setGpioFile(const char* path);

struct TimedPinWrite {
  uint8_t pin;
  uint8_t level;
  ClockReading at;
};

// Appends every later write to `log` (nullptr stops the logging). Reserve room
// beforehand so that logging does not add heap work to the loop.
void logPinWrites(std::vector<TimedPinWrite>* log);

// A fresh empty file (on /dev/shm, else /tmp) standing in for the GPIO control
// file, removed when this goes.
class ScratchGpioFile {
 public:
  ScratchGpioFile();
  ~ScratchGpioFile();
  ScratchGpioFile(const ScratchGpioFile&) = delete;
  ScratchGpioFile& operator=(const ScratchGpioFile&) = delete;

  const char* path() const { return path_; }

 private:
  char path_[64];
};

}  // namespace tovrin
