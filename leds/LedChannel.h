#pragma once

#include <cstdint>
#include <string>

namespace tovrin {

// One status LED playing a pattern of on/off steps of equal length, over and over.
class LedChannel {
 public:
  // Plays nothing until a pattern is assigned.
  LedChannel(uint8_t pin, uint8_t onLevel);

  // Stops playback; the pin keeps the level it was last given.
  void clear();
  // Loads a pattern; it starts from its first step on the next update.
  void assign(uint32_t interval, const std::string& pattern);
  // Moves to the step due at elapsed time `now`, writing the pin if the step changed.
  void update(uint32_t now);
  // How long from `now` until update would move to another step: 0 when it would
  // now, kNothingDue when no pattern plays or it has one step only.
  uint32_t msUntilNextStep(uint32_t now) const;

  // Doors for tests, which read the channel's state directly; the program never
  // opens them.
  uint8_t testOnlyPin() const { return pin_; }
  uint8_t testOnlyOnLevel() const { return onLevel_; }
  const std::string& testOnlyPattern() const { return pattern_; }
  uint32_t testOnlyIntervalMs() const { return intervalMs_; }
  // When the pattern started, 0 before its first update.
  uint32_t testOnlyStartMs() const { return startMs_; }
  uint32_t testOnlyLastStep() const { return lastStep_; }

 private:
  uint8_t pin_;
  uint8_t onLevel_;
  uint32_t startMs_;
  uint32_t intervalMs_;
  std::string pattern_;
  uint32_t lastStep_;
  // When the step after lastStep_ is due, once started.
  uint32_t nextStepMs_;
};

}  // namespace tovrin
