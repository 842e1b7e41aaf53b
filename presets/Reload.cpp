#include <iostream>
#include <string>

#include "app/ModeController.h"

namespace {

// A chosen index that points past the new list goes back to the start.
void keepInRange(int32_t& index, unsigned count) {
  if (index >= 0 && static_cast<unsigned>(index) >= count) index = -1;
}

}  // namespace

void ModeController::reloadConfig() {
  std::cout << "Reloading the configuration" << std::endl;
  if (!loadConfig()) {
    std::cout << "Kept the configuration loaded before" << std::endl;
    return;
  }
  keepInRange(capturePresetIndex, presetCount("capture"));
  // The record slot also serves every other mode name, but only a double switch
  // in record moves it, so record's own list decides whether it still fits. In
  // another mode, applying checks it against that mode's list and changes nothing
  // past the end, as a single switch there would.
  keepInRange(recordPresetIndex, presetCount("record"));
  // As a single switch would: with no mode known yet, the system-mode reply
  // applies the preset when it comes.
  if (!cameraMode.empty()) applyPreset(currentPresetIndex());
}
