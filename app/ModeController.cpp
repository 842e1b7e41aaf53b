#include "app/ModeController.h"

#include <iostream>
#include <utility>

#include "platform/CameraLink.h"
#include "platform/StandardStreams.h"
#include "util/DueTime.h"

namespace tovrin {

ModeController::ModeController() : sessionPresetDue_(false) { presets_.loadConfig(); }

ModeController::~ModeController() = default;

uint32_t ModeController::elapsedMs() const { return millisecondsBetween(startTime_, readClock()); }

void ModeController::run() {
  if (!start()) return;
  while (stopRequested == 0) runPass();
  finish();
}

bool ModeController::start() {
  startTime_ = readClock();
  return camera_.connect();
}

void ModeController::finish() {
  // A stop signal may have cut a log line short; the closing line still shows.
  retryLogAfterFailedWrite();
  camera_.close();
}

void ModeController::runPass() {
  retryLogAfterFailedWrite();
  // One clock reading a pass. The click check and the LED tick act on what fell
  // due during the last pass's wait, then the token upkeep and this pass's wait
  // start from the same reading: over time the same order of work as checking
  // right after each wait, with one reading instead of two.
  passMs_ = elapsedMs();
  bool tookTime = checkSingleClick(passMs_);
  updateLeds(passMs_);
  camera_.sendWaiting();
  // Here, not in the signal handler: a reload reads a file, logs and sends. Any
  // number of signals since the last pass make one reload.
  if (reloadRequested != 0) {
    reloadRequested = 0;
    reloadConfig();
    tookTime = true;
  }
  // Applying a preset or reading the file may have taken a while; the wait must
  // not start from before it.
  if (tookTime) passMs_ = elapsedMs();
  if (!camera_.hasToken()) camera_.requestToken(passMs_);
  MessageQueue queue;
  if (camera_.receive(queue, realWaitMs(msUntilNextDue(passMs_)))) {
    while (!queue.empty()) {
      // Moved, not copied: a message can be large, and the queue is done with it.
      const Json::Value message = std::move(queue.front());
      queue.pop();
      handleMessage(message);
    }
  }
}

uint32_t ModeController::msUntilNextDue(uint32_t nowMs) const {
  const uint32_t due[] = {lights_.msUntilDue(nowMs), clicks_.msUntilDue(nowMs),
                          camera_.msUntilTokenRequest(nowMs)};
  uint32_t soonest = kNothingDue;
  for (const uint32_t ms : due) {
    if (ms < soonest) soonest = ms;
  }
  return soonest;
}

void ModeController::reloadConfig() {
  if (presets_.reloadConfig()) applyPreset(presets_.currentPresetIndex());
}

void ModeController::onModeSwitch() {
  if (clicks_.switchAt(elapsedMs())) nextPreset();
}

bool ModeController::checkSingleClick(uint32_t nowMs) {
  if (!clicks_.singleClickDueAt(nowMs)) return false;
  std::cout << "single click!" << std::endl;
  // A disconnect inside the window left no mode to apply a preset of; the next
  // session's system-mode reply applies it.
  if (!presets_.mode().empty()) applyPreset(presets_.currentPresetIndex());
  return true;
}

void ModeController::nextPreset() {
  const unsigned count = presets_.presetCount();
  if (count == 0) return;
  applyPreset(static_cast<int>((presets_.currentPresetIndex() + 1) % static_cast<int>(count)));
}

void ModeController::updateLeds(uint32_t nowMs) { lights_.updateAt(nowMs); }

}  // namespace tovrin
