#include <iostream>

#include "app/ModeController.h"

namespace {

// A second mode switch within this time of the first is a double click.
constexpr uint32_t kClickWindowMs = 500;

}  // namespace

void ModeController::onModeSwitch() {
  const uint32_t now = elapsedMs();
  if (clickStartMs != 0 && now - clickStartMs < kClickWindowMs) {
    nextPreset();
    clickStartMs = 0;
  } else {
    clickStartMs = now;
  }
}

void ModeController::checkSingleClick() {
  const uint32_t now = elapsedMs();
  if (clickStartMs == 0 || now - clickStartMs < kClickWindowMs) return;
  std::cout << "single click!" << std::endl;
  clickStartMs = 0;
  // A disconnect inside the window left no mode to apply a preset of; the next
  // session's system-mode reply applies it.
  if (cameraMode.empty()) return;
  applyPreset(currentPresetIndex());
}

void ModeController::nextPreset() {
  const unsigned count = presetCount();
  if (count == 0) return;
  applyPreset(static_cast<int>((currentPresetIndex() + 1) % static_cast<int>(count)));
}
