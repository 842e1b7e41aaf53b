#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tovrin::sim {

// The program's GPIO control file gets one 6-byte record per pin change:
// 'c' pin 0x01 (make the pin an output), then 'w' pin level (set it).
constexpr std::size_t kGpioRecordBytes = 6;

struct PinWrite {
  int pin;
  int level;
};

// The camera's four status LEDs; shutter and wifi light when their pin is low.
struct LedInfo {
  const char* name;
  int pin;
  bool activeLow;
};
constexpr int kLedCount = 4;
extern const LedInfo kLeds[kLedCount];

// Index into kLeds, or -1 for a pin that drives no LED.
int ledIndexForPin(int pin);
bool ledIsLit(const LedInfo& led, int level);

// "wifi on", "shutter off", or "pin7 level 1" for a pin that drives no LED.
std::string describePinWrite(const PinWrite& write);

// Cuts the bytes read from the FIFO into records. A pipe keeps each 6-byte write
// whole, so misaligned bytes only come from some other writer; they are skipped
// up to the next byte that can start a record.
class GpioDecoder {
 public:
  void feed(const char* data, std::size_t size, std::vector<PinWrite>& writes);
  std::size_t skippedBytes() const { return skipped_; }

 private:
  std::string pending_;
  std::size_t skipped_ = 0;
};

// The four LEDs as the program's pin records leave them.
class LedPanel {
 public:
  // Reads records from `size` bytes; each pin write, described as
  // describePinWrite() has it, is appended to `described`.
  void feed(const char* data, std::size_t size, std::vector<std::string>& described);
  // Per kLeds entry: -1 not written yet, 0 dark, 1 lit.
  int state(int led) const { return states_[led]; }
  // Bytes skipped so far because they start no record.
  std::size_t skippedBytes() const { return decoder_.skippedBytes(); }

 private:
  GpioDecoder decoder_;
  int states_[kLedCount] = {-1, -1, -1, -1};
};

}  // namespace tovrin::sim
