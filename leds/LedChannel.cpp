#include "leds/LedChannel.h"

#include "leds/Gpio.h"

LedChannel::LedChannel(uint8_t pin, uint8_t onLevel, const std::string& pattern)
    : pin(pin),
      onLevel(onLevel),
      startMs(0),
      intervalMs(1000),
      pattern(pattern),
      lastStep(static_cast<uint32_t>(pattern.size())) {}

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
  const uint32_t step = ((now - startMs) / intervalMs) % length;
  if (step == lastStep) return;
  const char shown = pattern[step];
  if (shown == '1') {
    writeGpio(pin, onLevel);
  } else if (shown == '0') {
    writeGpio(pin, onLevel ^ 1);
  }
  lastStep = step;
}
