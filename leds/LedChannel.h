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

  uint8_t pin;
  uint8_t onLevel;
  uint32_t startMs;
  uint32_t intervalMs;
  std::string pattern;
  uint32_t lastStep;
  // When the step after lastStep is due, once started.
  uint32_t nextStepMs;
};

}  // namespace tovrin
