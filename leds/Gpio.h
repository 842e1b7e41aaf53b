#pragma once

#include <cstdint>

// Sets a pin of the SoC through the kernel's GPIO control file. The program links
// the one that writes the fixed file; tests link one that records the calls.
void writeGpio(uint8_t pin, uint8_t level);

// One pin write to the control file at `path`: six raw bytes in a single write,
// the file opened and closed around it. A file that cannot be opened or written
// is skipped, and said in the log once (leds/GpioReport.h).
void writeGpioFile(const char* path, uint8_t pin, uint8_t level);
