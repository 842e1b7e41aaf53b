#pragma once

#include <string>
#include <vector>

#include "tools/settings/SettingsDocument.h"

namespace tovrin::sim {

// A camera's settings table: what msg_id 1, 2, 3 and 9 answer from. It is read
// from a camera settings document (format "tovrin-camera-settings", version 1),
// the same document a probe of a real camera writes (tools/settings reads it).
struct PlayedSetting {
  std::string name;
  std::string value;  // the firmware's own text
  bool readonly = false;
  std::vector<std::string> options;  // may be empty
  // Takes any text: free text, or options the camera would not list.
  bool anyText = false;
  // Options in force instead while another setting has a given value.
  std::vector<tovrin::settings::OptionsWhen> optionsWhen = {};
};

struct CameraSettings {
  std::vector<PlayedSetting> settings;  // in the camera's own order
  // The document's "session_sharing": "question", "refusal", or empty.
  std::string sessionSharing;
  // Its "reply_text": "firmware", "compact", or empty.
  std::string replyText;
  // Its "options_query" and "mode_change" words, or empty.
  std::string optionsQuery;
  std::string modeChange;
  // Its "mode_setting" and "battery" words, or empty.
  std::string modeSetting;
  std::string battery;
  // Settings it refuses while recording or while the viewfinder runs, and for
  // how long after a mode switch it is busy (-21).
  tovrin::settings::RefusedWhile whileRecording;
  tovrin::settings::RefusedWhile whileViewfinder;
  int busyAfterModeSwitchMs = 0;

  PlayedSetting* find(const std::string& name);
  const PlayedSetting* find(const std::string& name) const;
  // The options `setting` offers under the current values of the others.
  const std::vector<std::string>& optionsOf(const PlayedSetting& setting) const;
};

// Reads a camera settings document; false, with what is wrong in `problem`, for
// one that is not such a document.
bool parseCameraSettings(const std::string& text, CameraSettings& settings, std::string& problem);

// The same for a file; `problem` names the file.
bool loadCameraSettings(const std::string& path, CameraSettings& settings, std::string& problem);

// The camera the simulator plays by default: tools/sim/default-camera.json,
// compiled in.
CameraSettings defaultCameraSettings();

}  // namespace tovrin::sim
