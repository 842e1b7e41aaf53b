#include "app/ModeController.h"
#include "leds/StatusLeds.h"

namespace {

constexpr uint32_t kLedTickMs = 5;

}  // namespace

void ModeController::updateLeds() {
  const uint32_t now = elapsedMs();
  const uint32_t tick = (now - ledEpochMs) / kLedTickMs;
  if (ledTicks >= tick) return;
  for (int led = 0; led < kStatusLedCount; ++led) ledChannel(led).update(now);
  ledTicks = tick;
}
