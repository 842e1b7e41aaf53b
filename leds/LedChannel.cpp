#include "leds/LedChannel.h"

#include "platform/Gpio.h"
#include "util/DueTime.h"

namespace tovrin {

LedChannel::LedChannel(uint8_t pin, uint8_t onLevel)
    : pin_(pin), onLevel_(onLevel), startMs_(0), intervalMs_(1000), lastStep_(0), nextStepMs_(0) {}

void LedChannel::clear() {
  startMs_ = 0;
  pattern_.clear();
}

void LedChannel::assign(uint32_t interval, const std::string& newPattern) {
  pattern_ = newPattern;
  intervalMs_ = interval;
}

void LedChannel::update(uint32_t now) {
  if (pattern_.empty()) return;
  const uint32_t length = static_cast<uint32_t>(pattern_.size());
  uint32_t step = 0;
  if (startMs_ == 0) {
    // The first update after assign starts the pattern and writes step 0 at once.
    startMs_ = now;
    nextStepMs_ = now + intervalMs_;
  } else {
    // Stepped on by counting, not by dividing the time since the start: a
    // division is a library call on the camera's core. Time counts forward from
    // the current step's start, so the wrap of the elapsed milliseconds moves
    // nothing, however long a pattern plays.
    const uint32_t intoStep = now - (nextStepMs_ - intervalMs_);
    if (intoStep < intervalMs_) return;
    // A pass more than a step late is the only one that divides.
    const uint32_t steps = intoStep < 2 * intervalMs_ ? 1 : intoStep / intervalMs_;
    nextStepMs_ += steps * intervalMs_;
    step = steps == 1 ? lastStep_ + 1 : lastStep_ + steps % length;
    if (step >= length) step -= length;
    if (step == lastStep_) return;
  }
  const char shown = pattern_[step];
  if (shown == '1') {
    writeGpio(pin_, onLevel_);
  } else if (shown == '0') {
    writeGpio(pin_, onLevel_ ^ 1);
  }
  lastStep_ = step;
}

uint32_t LedChannel::msUntilNextStep(uint32_t now) const {
  if (pattern_.empty()) return kNothingDue;
  if (startMs_ == 0) return 0;
  if (pattern_.size() == 1) return kNothingDue;
  const uint32_t intoStep = now - (nextStepMs_ - intervalMs_);
  return intoStep < intervalMs_ ? intervalMs_ - intoStep : 0;
}

}  // namespace tovrin
