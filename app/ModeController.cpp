#include "app/ModeController.h"

#include <iostream>
#include <utility>

#include "app/StandardStreams.h"
#include "platform/CameraLink.h"

namespace tovrin {

ModeController::ModeController() : sessionPresetDue(false) { presets.loadConfig(); }

ModeController::~ModeController() = default;

uint32_t ModeController::elapsedMs() const { return millisecondsBetween(startTime, readClock()); }

void ModeController::run() {
  startTime = readClock();
  if (!camera.connect()) return;
  while (stopRequested == 0) runPass();
  // A stop signal may have cut a log line short; the closing line still shows.
  retryLogAfterFailedWrite();
  camera.close();
}

void ModeController::runPass() {
  retryLogAfterFailedWrite();
  // One clock reading a pass. The click check and the LED tick act on what fell
  // due during the last pass's wait, then the token upkeep and this pass's wait
  // start from the same reading: over time the same order of work as checking
  // right after each wait, with one reading instead of two.
  passMs = elapsedMs();
  bool tookTime = checkSingleClick(passMs);
  updateLeds(passMs);
  camera.sendWaiting();
  // Here, not in the signal handler: a reload reads a file, logs and sends. Any
  // number of signals since the last pass make one reload.
  if (reloadRequested != 0) {
    reloadRequested = 0;
    reloadConfig();
    tookTime = true;
  }
  // Applying a preset or reading the file may have taken a while; the wait must
  // not start from before it.
  if (tookTime) passMs = elapsedMs();
  if (!camera.hasToken()) camera.requestToken(passMs);
  MessageQueue queue;
  if (camera.receive(queue, realWaitMs(msUntilNextDue(passMs)))) {
    while (!queue.empty()) {
      // Moved, not copied: a message can be large, and the queue is done with it.
      const Json::Value message = std::move(queue.front());
      queue.pop();
      handleMessage(message);
    }
  }
}

uint32_t ModeController::msUntilNextDue(uint32_t nowMs) const {
  const uint32_t due[] = {lights.msUntilDue(nowMs), clicks.msUntilDue(nowMs),
                          camera.msUntilTokenRequest(nowMs)};
  uint32_t soonest = kLongestWaitMs;
  for (const uint32_t ms : due) {
    if (ms < soonest) soonest = ms;
  }
  return soonest;
}

void ModeController::reloadConfig() {
  if (presets.reloadConfig()) applyPreset(presets.currentPresetIndex());
}

void ModeController::onModeSwitch() {
  if (clicks.switchAt(elapsedMs())) nextPreset();
}

bool ModeController::checkSingleClick(uint32_t nowMs) {
  if (!clicks.singleClickDueAt(nowMs)) return false;
  std::cout << "single click!" << std::endl;
  // A disconnect inside the window left no mode to apply a preset of; the next
  // session's system-mode reply applies it.
  if (!presets.mode().empty()) applyPreset(presets.currentPresetIndex());
  return true;
}

void ModeController::nextPreset() {
  const unsigned count = presets.presetCount();
  if (count == 0) return;
  applyPreset(static_cast<int>((presets.currentPresetIndex() + 1) % static_cast<int>(count)));
}

void ModeController::updateLeds(uint32_t nowMs) { lights.updateAt(nowMs); }

}  // namespace tovrin
