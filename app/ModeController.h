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

struct PresetEffect;

// Owns all of the program's state for the life of the process, as four parts and
// the glue of a session, and conducts them: the run loop calls each part in turn.
// A part keeps its own state in its own folder and never includes this header;
// the operations here are the ones that need more than one part. Each is listed
// with the file that holds it, and each part with the calls made on it
// (tests/app/controller_index_test.py holds the index to the code).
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
  // a single click's preset. start() and finish() are what run() does before and
  // after its loop, for an owner that turns the passes itself (the studio page):
  // start() sets where elapsed time counts from and connects, false without a
  // link; finish() closes the link.
  void run();
  bool start();
  void runPass();
  void finish();
  uint32_t elapsedMs() const;
  // How long a pass may wait from `nowMs`: until the soonest of the next LED step,
  // the end of an open click window and the next token request; kNothingDue
  // when none is due, and then the wait lasts until the camera or a signal ends it.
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

  // Doors for tests and benchmarks, which set up and read the parts directly;
  // the program never opens them.
  CameraConnection& testOnlyCamera() { return camera_; }
  const CameraConnection& testOnlyCamera() const { return camera_; }
  PresetBook& testOnlyPresets() { return presets_; }
  ClickWindow& testOnlyClicks() { return clicks_; }
  StatusLights& testOnlyLights() { return lights_; }
  // Where elapsed time counts from, as start() would set it, without connecting.
  void testOnlySetStartTime(const ClockReading& start) { startTime_ = start; }
  const ClockReading& testOnlyStartTime() const { return startTime_; }

 private:
  // The parts, each with the calls the controller makes on it.

  // link/CameraConnection.cpp: the link (connect, close, receive), sending (send,
  // sendPresetMessage, dropReplacedPresetMessages, sendWaiting, requestToken,
  // requestSystemMode), the session's token (useToken, endSession, token,
  // hasToken) and its upkeep's next due time (msUntilTokenRequest).
  CameraConnection camera_;
  // presets/PresetBook.cpp, loading in presets/Config.cpp: the configuration
  // (loadConfig, reloadConfig), the camera's mode (mode, setMode, forgetMode) and
  // the chosen presets (presetCount, currentPresetIndex, choosePreset, preset)
  // and their messages' wire forms, built at load (wireFormOf).
  PresetBook presets_;
  // presets/ClickWindow.cpp: the double-click rule (switchAt, singleClickDueAt)
  // and when the open window ends (msUntilDue).
  ClickWindow clicks_;
  // leds/StatusLights.cpp: the four LED channels (clearAll, assign), their tick
  // (updateAt) and the next step due (msUntilDue).
  StatusLights lights_;

  // Where elapsed time counts from: the start of run().
  ClockReading startTime_;
  // The elapsed time read at the start of the pass, which its token upkeep and
  // its wait count from.
  uint32_t passMs_ = 0;
  // Set by the grant that starts a session, cleared when its first system-mode
  // reply applies the mode's preset.
  bool sessionPresetDue_;
};

}  // namespace tovrin
