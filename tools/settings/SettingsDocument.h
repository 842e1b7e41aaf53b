#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tovrin::settings {

// The camera settings document: what tovrin-probe writes on the camera and the
// desk tools (the checker, the simulator) read, so that a preset can be judged
// against, or played by, the camera it is for. One reader with one set of bounds
// for all of them; it needs nothing but JsonCpp, so the simulator stays free of
// the program's code.
//
//   { "format": "tovrin-camera-settings", "version": 1,
//     "settings": [ { "name": T, "value": T, "permission": "settable"|"readonly",
//                     "options": [ T, ... ],
//                     "options_unknown": true, "free_text": true,           (optional)
//                     "options_when": [ { "setting": T, "value": T,         (optional)
//                                         "options": [ T, ... ] }, ... ] }, ... ],
//     "session_sharing": "question"|"refusal",         (optional)
//     "reply_text": "firmware"|"compact"|"compact_rval_first",  (optional)
//     "options_query": "answered"|"unknown",           (optional)
//     "mode_change": "quiet"|"notified",               (optional)
//     "mode_setting": "system_mode"|"camera_mode",     (optional)
//     "battery": "text"|"number",                      (optional)
//     "while_recording": { "refuses": [ T, ... ]|"all", "rval": N },   (optional)
//     "while_viewfinder": { "refuses": [ T, ... ]|"all", "rval": N },  (optional)
//     "busy_after_mode_switch_ms": MS }                (optional)
//
// Settings stand in the camera's own order; a text T is the firmware's own bytes:
// a JSON string when they are UTF-8, else {"hex": "..."} with every byte as two
// hex digits, so that the document stays JSON and reads back to the same bytes.
// Members it does not know are ignored.

constexpr const char* kSettingsFormat = "tovrin-camera-settings";
constexpr int kSettingsVersion = 1;

// Bounds every reader shares. A real camera has some 55 settings and a document
// of some 10 KiB; these are far above that and keep what reading takes small (a
// parsed document takes some 50 times its size).
constexpr std::size_t kMaxSettingsDocumentBytes = 1 << 20;
constexpr unsigned kMaxCameraSettings = 1000;

// The options a setting offers instead while another setting has one value:
// video_resolution's under video_standard "PAL" and under "NTSC".
struct OptionsWhen {
  std::string setting;
  std::string value;
  std::vector<std::string> options;
};

struct CameraSetting {
  std::string name;
  std::string value;
  bool readOnly = false;
  std::vector<std::string> options;  // empty when the camera listed none
  // Neither msg_id 9 nor msg_id 3 with the setting's name listed its options: it
  // may take values the document cannot name ("options_unknown": true).
  bool optionsUnknown = false;
  // Settable with no options listed: it takes text of its own, such as a date
  // and time ("free_text": true).
  bool freeText = false;
  // Options in force while another setting has a given value, first match wins;
  // `options` holds when none matches ("options_when").
  std::vector<OptionsWhen> optionsWhen = {};
};

// The options in force for a setting: those of the first of `when` whose setting
// `valueOf(name)` (a const std::string*, null for one the camera lacks) says has
// its value, else `options`. The checker and the simulator judge by this alike.
template <typename ValueOf>
const std::vector<std::string>& optionsInForce(const std::vector<std::string>& options,
                                               const std::vector<OptionsWhen>& when,
                                               ValueOf valueOf) {
  for (const OptionsWhen& rule : when) {
    const std::string* current = valueOf(rule.setting);
    if (current && *current == rule.value) return rule.options;
  }
  return options;
}

// Settings a camera refuses to change while it records or while its viewfinder
// runs, and the rval it refuses them with: "refuses" names them, or is "all".
struct RefusedWhile {
  bool all = false;
  std::vector<std::string> settings;
  int rval = 0;  // 0: the document does not say; none refused

  bool refuses(const std::string& name) const {
    if (rval == 0) return false;
    if (all) return true;
    for (const std::string& setting : settings) {
      if (setting == name) return true;
    }
    return false;
  }
};

// The longest a document may make a camera busy after a mode switch.
constexpr int kMaxBusyAfterModeSwitchMs = 60000;

// How the camera behaves beyond its settings, where the document says; a probe
// cannot see it, so a document written by one leaves it out.
struct CameraBehaviour {
  // What a session request (257) gets while another client holds the session:
  // "question" (the holder is sent 1793 and keeps the session by answering it),
  // "refusal" (-3), or empty when the document does not say.
  std::string sessionSharing;
  // How its replies are written: "firmware" (spaced, rval first, '/' escaped),
  // "compact", or empty when the document does not say.
  std::string replyText;
  // Whether it answers msg_id 9 ("answered") or knows no such msg_id ("unknown").
  std::string optionsQuery;
  // Whether a system_mode change by msg_id 2 is followed by the switch
  // notification ("notified") or not ("quiet").
  std::string modeChange;
  // The setting that holds the mode: "system_mode", or "camera_mode" for the
  // second family (its own mode names, each change notified with the new one).
  std::string modeSetting;
  // msg_id 13's param: "text" ("86") or "number" (86).
  std::string battery;
  RefusedWhile whileRecording;
  RefusedWhile whileViewfinder;
  // For how long after a mode switch it answers every command with -21.
  int busyAfterModeSwitchMs = 0;
};

// `bytes` as two lower-case hex digits each: the "hex" form of a text.
std::string hexDigits(const std::string& bytes);

// Reads a document; false with one line in `problem` when it is not one this
// version reads (not strict JSON, past a bound, a member missing or of the wrong
// kind). Every entry is kept, a setting the camera listed more than once as
// often as it did. `settings` is left alone on failure.
bool readSettingsDocument(const std::string& text, std::vector<CameraSetting>& settings,
                          std::string& problem, CameraBehaviour* behaviour = nullptr);

// The same for a file, of which no more than the bound is read (a device or a
// FIFO would be read without end). `problem` does not name the file.
bool loadSettingsDocument(const std::string& path, std::vector<CameraSetting>& settings,
                          std::string& problem, CameraBehaviour* behaviour = nullptr);

}  // namespace tovrin::settings
