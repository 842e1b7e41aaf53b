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
  // The record slot serves every mode name but "capture": it is checked against
  // the list of the camera's mode, or of "record" while no other mode is known.
  const bool otherMode = !cameraMode.empty() && cameraMode != "capture";
  keepInRange(recordPresetIndex, presetCount(otherMode ? cameraMode : "record"));
  // As a single switch would: with no mode known yet, the system-mode reply
  // applies the preset when it comes.
  if (!cameraMode.empty()) applyPreset(currentPresetIndex());
}
