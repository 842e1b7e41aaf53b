#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "leds/LedChannel.h"
#include "link/MessageFramer.h"
#include "link/MessageQueue.h"
#include "platform/Clock.h"
#include "platform/StopFlags.h"

struct PresetEffect;

// Owns all of the program's state for the life of the process. Its operations are
// kept in the source file of the subsystem they belong to: app/ for the run loop
// and the clock, link/ for the camera connection, presets/ for the configuration
// and clicks, leds/ for the LED tick.
class ModeController {
 public:
  ModeController();
  ~ModeController();

  // app/ModeController.cpp: the channel of the LED at this index of kStatusLeds
  // (leds/StatusLeds.h); the index must be one of them.
  LedChannel& ledChannel(int statusLedIndex);

  // app/ModeController.cpp
  void run();
  void runPass();
  uint32_t elapsedMs() const;

  // link/Connection.cpp
  bool connectToCamera();
  void closeConnection();
  bool receiveMessages(MessageQueue& queue);

  // link/Sending.cpp
  void sendMessage(const Json::Value& message);
  void requestToken();
  void requestSystemMode();

  // link/Dispatch.cpp: ending a session forgets the token and the mode; the next
  // token request waits more than 5 s from then.
  void handleMessage(const Json::Value& message);
  void endSession();

  // presets/Config.cpp: true when the file loaded; `config` is kept otherwise.
  // Loads from the executable's folder, or `startFolder` when that has no file.
  static std::string executableDirectory();
  bool loadConfig();

  // presets/Reload.cpp
  void reloadConfig();

  // presets/Clicks.cpp
  void onModeSwitch();
  void checkSingleClick();
  void nextPreset();

  // presets/Apply.cpp: how many presets the camera's mode (or `mode`) has, which one
  // is current, and applying one in three steps: choose its index (-1 is the first;
  // false, changing nothing, past the list), play its LEDs, send its messages, as
  // decodePreset (presets/PresetEffect.h) read them.
  unsigned presetCount() const;
  unsigned presetCount(const std::string& mode) const;
  int currentPresetIndex() const;
  void applyPreset(int index);
  bool choosePreset(int& index);
  void playPresetLeds(const PresetEffect& effect, int index);
  void sendPresetMessages(const PresetEffect& effect, int index);

  // leds/LedTick.cpp
  void updateLeds();

  Json::Value config;
  // The executable's folder at start, where a reload looks when the executable's
  // path no longer leads to a configuration.
  std::string startFolder;
  int32_t sock;
  int32_t token;
  // When the last token request went out (or the session ended); none counts
  // until tokenRequestMade.
  bool tokenRequestMade;
  uint32_t lastTokenRequestMs;
  // Set by the grant that starts a session, cleared when its first system-mode
  // reply applies the mode's preset.
  bool sessionPresetDue;
  uint32_t clickStartMs;
  uint32_t ledTicks;
  ClockReading startTime;
  // The bytes received from the camera until they are cut into messages or
  // dropped (link/MessageFramer.h).
  MessageFramer framer;
  std::string cameraMode;
  int32_t capturePresetIndex;
  int32_t recordPresetIndex;
  // One per entry of kStatusLeds, built from it.
  LedChannel blueLed;
  LedChannel redLed;
  LedChannel shutterLed;
  LedChannel wifiLed;
};
