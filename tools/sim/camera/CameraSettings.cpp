#include "tools/sim/camera/CameraSettings.h"

#include <utility>

#include "tools/settings/SettingsDocument.h"
#include "tools/sim/camera/DefaultCamera.h"

namespace tovrin::sim {

namespace {

// The document's reader is the one every desk tool shares, bounds and all.
void play(std::vector<tovrin::settings::CameraSetting>&& read,
          const tovrin::settings::CameraBehaviour& behaviour, CameraSettings& settings) {
  CameraSettings played;
  played.sessionSharing = behaviour.sessionSharing;
  played.replyText = behaviour.replyText;
  played.optionsQuery = behaviour.optionsQuery;
  played.modeChange = behaviour.modeChange;
  played.modeSetting = behaviour.modeSetting;
  played.battery = behaviour.battery;
  played.whileRecording = behaviour.whileRecording;
  played.whileViewfinder = behaviour.whileViewfinder;
  played.busyAfterModeSwitchMs = behaviour.busyAfterModeSwitchMs;
  for (tovrin::settings::CameraSetting& setting : read) {
    played.settings.push_back({std::move(setting.name), std::move(setting.value), setting.readOnly,
                               std::move(setting.options),
                               setting.freeText || setting.optionsUnknown,
                               std::move(setting.optionsWhen)});
  }
  settings = std::move(played);
}

}  // namespace

PlayedSetting* CameraSettings::find(const std::string& name) {
  for (PlayedSetting& setting : settings) {
    if (setting.name == name) return &setting;
  }
  return nullptr;
}

const PlayedSetting* CameraSettings::find(const std::string& name) const {
  return const_cast<CameraSettings*>(this)->find(name);
}

const std::vector<std::string>& CameraSettings::optionsOf(const PlayedSetting& setting) const {
  return tovrin::settings::optionsInForce(setting.options, setting.optionsWhen,
                                          [this](const std::string& name) -> const std::string* {
                                            const PlayedSetting* other = find(name);
                                            return other ? &other->value : nullptr;
                                          });
}

bool parseCameraSettings(const std::string& text, CameraSettings& settings, std::string& problem) {
  std::vector<tovrin::settings::CameraSetting> read;
  tovrin::settings::CameraBehaviour behaviour;
  if (!tovrin::settings::readSettingsDocument(text, read, problem, &behaviour)) return false;
  play(std::move(read), behaviour, settings);
  return true;
}

bool loadCameraSettings(const std::string& path, CameraSettings& settings, std::string& problem) {
  std::vector<tovrin::settings::CameraSetting> read;
  tovrin::settings::CameraBehaviour behaviour;
  if (!tovrin::settings::loadSettingsDocument(path, read, problem, &behaviour)) {
    problem = path + ": " + problem;
    return false;
  }
  play(std::move(read), behaviour, settings);
  return true;
}

CameraSettings defaultCameraSettings() {
  CameraSettings settings;
  std::string problem;
  // Checked by the tests; a broken built-in table leaves the camera with none.
  parseCameraSettings(kDefaultCameraDocument, settings, problem);
  return settings;
}

}  // namespace tovrin::sim
