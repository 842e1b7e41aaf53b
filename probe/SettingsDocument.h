#pragma once

#include <string>
#include <vector>

// The camera settings document: what tovrin-probe writes and the checker and the
// simulator read, so that a preset can be judged against the camera it is for.
//
//   { "format": "tovrin-camera-settings", "version": 1,
//     "settings": [ { "name": ..., "value": ..., "permission": "settable"|"readonly",
//                     "options": [ ... ] }, ... ] }
//
// Settings stand in the camera's own order; values are the firmware's own text.

constexpr const char* kSettingsFormat = "tovrin-camera-settings";
constexpr int kSettingsVersion = 1;

struct CameraSetting {
  std::string name;
  std::string value;
  bool readOnly = false;
  std::vector<std::string> options;  // empty when the camera listed none
};

// The document for `settings`, ending with a newline.
std::string settingsDocument(const std::vector<CameraSetting>& settings);

// Reads a document; false with `problem` set when it is not one this version
// reads. Members it does not know are ignored.
bool readSettingsDocument(const std::string& text, std::vector<CameraSetting>& settings,
                          std::string& problem);
