#include "leds/LedChannel.h"

#include "platform/Gpio.h"
#include "util/DueTime.h"

LedChannel::LedChannel(uint8_t pin, uint8_t onLevel)
    : pin(pin), onLevel(onLevel), startMs(0), intervalMs(1000), lastStep(0) {}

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
  if (startMs == 0) {
    // The first update after assign starts the pattern, and lastStep equal to the
    // length makes step 0 be written at once.
    startMs = now;
    lastStep = length;
  }
  uint32_t elapsed = now - startMs;
  // Moved on by whole cycles, so that the time since the start never reaches the
  // 2^32 ms where it would wrap out of step: a pattern may play for months.
  const uint64_t cycle = static_cast<uint64_t>(intervalMs) * length;
  if (elapsed >= cycle) {
    const uint32_t whole = elapsed - elapsed % static_cast<uint32_t>(cycle);
    // 0 would read as "not started"; the next cycle moves it instead.
    if (startMs + whole != 0) {
      startMs += whole;
      elapsed -= whole;
    }
  }
  const uint32_t step = (elapsed / intervalMs) % length;
  if (step == lastStep) return;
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
  const uint32_t elapsed = now - startMs;
  if ((elapsed / intervalMs) % static_cast<uint32_t>(pattern.size()) != lastStep) return 0;
  return intervalMs - elapsed % intervalMs;
}
