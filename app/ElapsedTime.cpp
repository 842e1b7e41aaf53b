#include "app/Clock.h"
#include "app/ModeController.h"

uint32_t millisecondsBetween(const ClockReading& start, const ClockReading& now) {
  // Signed division truncates toward zero; the sum wraps as unsigned 32-bit,
  // after about 49.7 days.
  const int64_t ms =
      (now.seconds - start.seconds) * 1000 + (now.microseconds - start.microseconds) / 1000;
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

uint32_t ModeController::elapsedMs() const { return millisecondsBetween(startTime, readClock()); }
