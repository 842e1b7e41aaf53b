#pragma once

#include <array>
#include <cstdint>

namespace tovrin {

// Sets a pin of the SoC through the kernel's GPIO control file. The program links
// the one that writes the fixed file; tests link one that records the calls.
void writeGpio(uint8_t pin, uint8_t level);

// One pin write to the control file at `path`: six raw bytes in a single write,
// the file opened and closed around it. A file that cannot be opened or written
// is skipped, and said in the log once (platform/GpioReport.h).
void writeGpioFile(const char* path, uint8_t pin, uint8_t level);

// The six bytes of one pin write: set the pin up as an output, then write its
// level. The studio page hands the same record to the camera it plays.
std::array<char, 6> gpioRecord(uint8_t pin, uint8_t level);

}  // namespace tovrin
