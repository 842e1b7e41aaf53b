#pragma once

#include <cstdint>
#include <string>

#include "leds/LedChannel.h"
#include "leds/StatusLeds.h"

namespace tovrin {

// The camera's four status LEDs, one channel per entry of kStatusLeds, built
// from it, and the tick that steps them every kLedTickMs.
class StatusLights {
 public:
  // All dark until a pattern is assigned.
  StatusLights();

  // Stops every pattern; the pins keep their levels.
  void clearAll();
  void assign(int statusLedIndex, uint32_t stepMs, const std::string& pattern);
  // Steps every channel to elapsed time `nowMs`, once per tick.
  void updateAt(uint32_t nowMs);
  // How long from `nowMs` until updateAt would move a channel to another step,
  // on the first tick that does; kNothingDue when none would.
  uint32_t msUntilDue(uint32_t nowMs) const;

  // Doors for tests, which read the channels' state directly; the program never
  // opens them.
  // The channel of the LED at this index of kStatusLeds; the index must be one of them.
  const LedChannel& testOnlyChannel(int statusLedIndex) const { return channels_[statusLedIndex]; }
  // The tick of the last update: elapsed time over kLedTickMs.
  uint32_t testOnlyTicks() const { return ticks_; }

 private:
  LedChannel channels_[kStatusLedCount];
  uint32_t ticks_ = 0;
};

}  // namespace tovrin
