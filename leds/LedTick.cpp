#include "app/ModeController.h"
#include "leds/StatusLeds.h"

void ModeController::updateLeds() {
  const uint32_t now = elapsedMs();
  // Ticks count from the run's start, where elapsed time is 0.
  const uint32_t tick = now / kLedTickMs;
  // Not `>=`: when the elapsed milliseconds wrap, tick numbers start again from 0,
  // and the LEDs would stand still for another 49.7 days.
  if (tick == ledTicks) return;
  for (int led = 0; led < kStatusLedCount; ++led) ledChannel(led).update(now);
  ledTicks = tick;
}
