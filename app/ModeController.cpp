#include "app/ModeController.h"

#include <utility>

#include "app/StandardStreams.h"
#include "leds/StatusLeds.h"
#include "platform/CameraLink.h"

namespace {

// The channel of one of the camera's LEDs, dark until a preset plays it.
LedChannel channelFor(StatusLedIndex led) {
  return LedChannel(kStatusLeds[led].pin, kStatusLeds[led].onLevel);
}

}  // namespace

ModeController::ModeController()
    : startFolder(executableDirectory()),
      sock(-1),
      token(-1),
      tokenRequestMade(false),
      lastTokenRequestMs(0),
      sessionPresetDue(false),
      clickStartMs(0),
      ledTicks(0),
      capturePresetIndex(-1),
      recordPresetIndex(-1),
      blueLed(channelFor(kBluePower)),
      redLed(channelFor(kRedPower)),
      shutterLed(channelFor(kShutter)),
      wifiLed(channelFor(kWifi)) {
  loadConfig();
}

ModeController::~ModeController() = default;

LedChannel& ModeController::ledChannel(int statusLedIndex) {
  switch (statusLedIndex) {
    case kBluePower:
      return blueLed;
    case kRedPower:
      return redLed;
    case kShutter:
      return shutterLed;
    default:
      return wifiLed;
  }
}

uint32_t ModeController::elapsedMs() const { return millisecondsBetween(startTime, readClock()); }

void ModeController::run() {
  startTime = readClock();
  if (!connectToCamera()) return;
  while (stopRequested == 0) runPass();
  // A stop signal may have cut a log line short; the closing line still shows.
  retryLogAfterFailedWrite();
  closeConnection();
}

void ModeController::runPass() {
  retryLogAfterFailedWrite();
  // Here, not in the signal handler: a reload reads a file, logs and sends. Any
  // number of signals since the last pass make one reload.
  if (reloadRequested != 0) {
    reloadRequested = 0;
    reloadConfig();
  }
  if (token == -1) requestToken();
  MessageQueue queue;
  if (receiveMessages(queue)) {
    while (!queue.empty()) {
      // Moved, not copied: a message can be large, and the queue is done with it.
      const Json::Value message = std::move(queue.front());
      queue.pop();
      handleMessage(message);
    }
  }
  checkSingleClick();
  updateLeds();
  pauseAfterPass();
}
