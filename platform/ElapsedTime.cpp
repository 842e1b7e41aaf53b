#include "platform/Clock.h"

namespace tovrin {

uint32_t millisecondsBetween(const ClockReading& start, const ClockReading& now) {
  // Only the result modulo 2^32 counts, so 32-bit arithmetic gives the same: a
  // 64-bit division would be a library call on a 32-bit camera, on every loop pass.
  // Both readings' microseconds are below a million, so their difference fits,
  // and its signed division truncates toward zero.
  const uint32_t seconds =
      static_cast<uint32_t>(now.seconds) - static_cast<uint32_t>(start.seconds);
  const int32_t microseconds =
      static_cast<int32_t>(now.microseconds) - static_cast<int32_t>(start.microseconds);
  return seconds * 1000u + static_cast<uint32_t>(microseconds / 1000);
}

}  // namespace tovrin
