#include "leds/StatusLights.h"

#include "util/DueTime.h"

namespace tovrin {

namespace {

LedChannel channelFor(StatusLedIndex led) {
  return LedChannel(kStatusLeds[led].pin, kStatusLeds[led].onLevel);
}

}  // namespace

StatusLights::StatusLights()
    : channels_{channelFor(kBluePower), channelFor(kRedPower), channelFor(kShutter),
                channelFor(kWifi)} {}

void StatusLights::clearAll() {
  for (LedChannel& channel : channels_) channel.clear();
}

void StatusLights::assign(int statusLedIndex, uint32_t stepMs, const std::string& pattern) {
  channels_[statusLedIndex].assign(stepMs, pattern);
}

void StatusLights::updateAt(uint32_t nowMs) {
  // Ticks count from the run's start, where elapsed time is 0.
  const uint32_t tick = nowMs / kLedTickMs;
  // Not `>=`: when the elapsed milliseconds wrap, tick numbers start again from 0,
  // and the LEDs would stand still for another 49.7 days.
  if (tick == ticks_) return;
  for (LedChannel& channel : channels_) channel.update(nowMs);
  ticks_ = tick;
}

uint32_t StatusLights::msUntilDue(uint32_t nowMs) const {
  uint32_t soonest = kNothingDue;
  for (const LedChannel& channel : channels_) {
    const uint32_t untilStep = channel.msUntilNextStep(nowMs);
    if (untilStep < soonest) soonest = untilStep;
  }
  if (soonest == kNothingDue) return soonest;
  // updateAt acts once a tick: a step due within the tick of the last update is
  // taken at the start of the next one.
  const uint32_t dueMs = nowMs + soonest;
  if (dueMs / kLedTickMs != ticks_) return soonest;
  return msUntil((ticks_ + 1) * kLedTickMs, nowMs);
}

}  // namespace tovrin
