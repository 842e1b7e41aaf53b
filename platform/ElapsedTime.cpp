#include "platform/Clock.h"

namespace tovrin {

uint32_t millisecondsBetween(const ClockReading& start, const ClockReading& now) {
  // Only the result modulo 2^32 counts, so 32-bit arithmetic gives the same: a
  // 64-bit division would be a library call on a 32-bit camera, on every loop pass.
  // Both readings' microseconds are below a million, so their difference fits.
  // A negative difference borrows a second, so that the milliseconds are the
  // whole ones that have passed: truncating it toward zero would read 999.9 ms
  // as 1000 and end waits and click windows up to a millisecond early.
  uint32_t seconds = static_cast<uint32_t>(now.seconds) - static_cast<uint32_t>(start.seconds);
  int32_t microseconds =
      static_cast<int32_t>(now.microseconds) - static_cast<int32_t>(start.microseconds);
  if (microseconds < 0) {
    microseconds += 1000000;
    seconds -= 1;
  }
  return seconds * 1000u + static_cast<uint32_t>(microseconds) / 1000u;
}

}  // namespace tovrin
