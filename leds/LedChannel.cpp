#include "leds/LedChannel.h"

#include "platform/Gpio.h"
#include "util/DueTime.h"

namespace tovrin {

LedChannel::LedChannel(uint8_t pin, uint8_t onLevel)
    : pin(pin), onLevel(onLevel), startMs(0), intervalMs(1000), lastStep(0), nextStepMs(0) {}

void LedChannel::clear() {
  startMs = 0;
  pattern.clear();
}

void LedChannel::assign(uint32_t interval, const std::string& newPattern) {
  pattern = newPattern;
  intervalMs = interval;
}

void LedChannel::update(uint32_t now) {
  if (pattern.empty()) return;
  const uint32_t length = static_cast<uint32_t>(pattern.size());
  uint32_t step = 0;
  if (startMs == 0) {
    // The first update after assign starts the pattern and writes step 0 at once.
    startMs = now;
    nextStepMs = now + intervalMs;
  } else {
    // Stepped on by counting, not by dividing the time since the start: a
    // division is a library call on the camera's core. Time counts forward from
    // the current step's start, so the wrap of the elapsed milliseconds moves
    // nothing, however long a pattern plays.
    const uint32_t intoStep = now - (nextStepMs - intervalMs);
    if (intoStep < intervalMs) return;
    // A pass more than a step late is the only one that divides.
    const uint32_t steps = intoStep < 2 * intervalMs ? 1 : intoStep / intervalMs;
    nextStepMs += steps * intervalMs;
    step = steps == 1 ? lastStep + 1 : lastStep + steps % length;
    if (step >= length) step -= length;
    if (step == lastStep) return;
  }
  const char shown = pattern[step];
  if (shown == '1') {
    writeGpio(pin, onLevel);
  } else if (shown == '0') {
    writeGpio(pin, onLevel ^ 1);
  }
  lastStep = step;
}

uint32_t LedChannel::msUntilNextStep(uint32_t now) const {
  if (pattern.empty()) return kNothingDue;
  if (startMs == 0) return 0;
  if (pattern.size() == 1) return kNothingDue;
  const uint32_t intoStep = now - (nextStepMs - intervalMs);
  return intoStep < intervalMs ? intervalMs - intoStep : 0;
}

}  // namespace tovrin
