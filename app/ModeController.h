#pragma once

#include <json/value.h>

#include <cstdint>

#include "leds/StatusLights.h"
#include "link/CameraConnection.h"
#include "platform/Clock.h"
#include "platform/StopFlags.h"
#include "presets/ClickWindow.h"
#include "presets/PresetBook.h"

namespace tovrin {

// The longest wait of a pass with nothing due.
constexpr uint32_t kLongestWaitMs = 1000;

struct PresetEffect;

// Owns all of the program's state for the life of the process, as four parts and
// the glue of a session, and conducts them: the run loop calls each part in turn.
// A part keeps its own state in its own folder and never includes this header;
// the operations here are the ones that need more than one part. Each is listed
// with the file that holds it.
class ModeController {
 public:
  // Loads the configuration.
  ModeController();
  ~ModeController();

  // app/ModeController.cpp: the run loop, whose every pass checks for a single
  // click and steps the LEDs (what fell due in the last wait), hands the camera
  // what waits to be sent, checks for a reload, asks for a token while there is
  // none, waits for the camera's messages until the next thing is due and
  // dispatches them. The clock is read once a pass, again only after a reload or
  // a single click's preset.
  void run();
  void runPass();
  uint32_t elapsedMs() const;
  // How long a pass may wait from `nowMs`: until the soonest of the next LED step,
  // the end of an open click window and the next token request, and never more
  // than kLongestWaitMs.
  uint32_t msUntilNextDue(uint32_t nowMs) const;
  // A reload applies the current preset again when the mode is known.
  void reloadConfig();
  // The clicks of the mode switch: a double click steps to the mode's next preset,
  // a single click applies the current one again.
  void onModeSwitch();
  // True when a single click fell due (and its preset was applied).
  bool checkSingleClick() { return checkSingleClick(elapsedMs()); }
  bool checkSingleClick(uint32_t nowMs);
  void nextPreset();
  void updateLeds() { updateLeds(elapsedMs()); }
  void updateLeds(uint32_t nowMs);

  // app/Dispatch.cpp: what each message from the camera does. Ending a session
  // forgets the token and the mode; the next token request waits longer than the
  // wait in force from then (link/CameraConnection.h says how it grows).
  // A setting reply about system_mode sets the camera's mode, applying its preset
  // when the mode was not known or a session starts; a token reply starts one.
  void handleMessage(const Json::Value& message);
  void onSettingReply(const Json::Value& message);
  void onTokenReply(const Json::Value& message);
  void endSession(SessionSetback why);

  // app/ApplyPreset.cpp: applying a preset in three steps: choose its index (-1 is
  // the first; nothing changes past the list), play its LEDs, send its messages,
  // as decodePreset (presets/PresetEffect.h) read them.
  void applyPreset(int index);
  void playPresetLeds(const PresetEffect& effect, int index);
  void sendPresetMessages(const PresetEffect& effect, int index);

  // link/CameraConnection.cpp: the link (connect, attach, detach, close,
  // receive), sending (send, sendPresetMessage, dropReplacedPresetMessages,
  // sendWaiting, requestToken, requestSystemMode) and the session's
  // token (useToken, endSession, token, hasToken, lastTokenRequestMs).
  CameraConnection camera;
  // presets/PresetBook.cpp, loading in presets/Config.cpp: the configuration
  // (loadConfig, reloadConfig, useConfig), the camera's mode (mode, setMode,
  // forgetMode) and the chosen presets (presetCount, chosenIndex,
  // currentPresetIndex, choosePreset, preset).
  PresetBook presets;
  // presets/ClickWindow.cpp: the double-click rule (switchAt, singleClickDueAt).
  ClickWindow clicks;
  // leds/StatusLights.cpp: the four LED channels and their tick (channel,
  // clearAll, assign, updateAt, ticks).
  StatusLights lights;

  // Where elapsed time counts from: the start of run().
  ClockReading startTime;
  // The elapsed time read at the start of the pass, which its token upkeep and
  // its wait count from.
  uint32_t passMs = 0;
  // Set by the grant that starts a session, cleared when its first system-mode
  // reply applies the mode's preset.
  bool sessionPresetDue;
};

}  // namespace tovrin
