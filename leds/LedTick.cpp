#include "app/ModeController.h"
#include "leds/StatusLeds.h"

void ModeController::updateLeds() {
  const uint32_t now = elapsedMs();
  const uint32_t tick = (now - ledEpochMs) / kLedTickMs;
  if (ledTicks >= tick) return;
  for (int led = 0; led < kStatusLedCount; ++led) ledChannel(led).update(now);
  ledTicks = tick;
}
