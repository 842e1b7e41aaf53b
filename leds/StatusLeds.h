#pragma once

#include <cstdint>

namespace tovrin {

// The camera's four status LEDs: the id a preset names each by, its GPIO pin and
// the level that lights it (shutter and wifi light when their pin is low). The
// program and the checker both read this table; the checker's summary lists the
// LEDs in its order. The simulator keeps a table of its own, as a witness.
struct StatusLed {
  const char* id;
  uint8_t pin;
  uint8_t onLevel;
};

// The LED channels step only every this many milliseconds, so a shorter step is
// seen only where a tick falls in it.
inline constexpr uint32_t kLedTickMs = 5;

enum StatusLedIndex { kBluePower, kRedPower, kShutter, kWifi, kStatusLedCount };

inline constexpr StatusLed kStatusLeds[kStatusLedCount] = {
    {"bluepower", 6, 1},
    {"redpower", 54, 1},
    {"shutter", 12, 0},
    {"wifi", 114, 0},
};

}  // namespace tovrin
