#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "util/WireForm.h"

namespace tovrin {

// The presets of tovrin.json, the camera's mode they are read for, and the
// preset chosen in each: capture has a slot of its own, record's slot serves
// every other mode name too.
class PresetBook {
 public:
  // Nothing loaded yet; the folder a reload falls back to is the executable's now.
  PresetBook();

  // presets/Config.cpp: true when the file loaded; `config` is kept otherwise.
  // Loads from the executable's folder, or `startFolder` when that has no file.
  bool loadConfig();
  // Loads the file again, bringing each chosen index that points past its new
  // list back to the start. True when a preset is due: the file loaded and the
  // camera's mode is known.
  bool reloadConfig();

  // For tests: a configuration read elsewhere, in place of the file's.
  void testOnlyUseConfig(Json::Value loaded) {
    config = std::move(loaded);
    prepareWireForms();
  }
  // For tests: the configuration in use.
  const Json::Value& testOnlyConfiguration() const { return config; }

  // The camera's mode as it last said; empty when not known (between sessions).
  const std::string& mode() const { return cameraMode; }
  void setMode(const std::string& mode) { cameraMode = mode; }
  void forgetMode() { cameraMode = ""; }

  // How many presets the camera's mode (or `mode`) has.
  unsigned presetCount() const;
  unsigned presetCount(const std::string& mode) const;
  // The preset chosen in `mode`'s slot, -1 before any; the one of the camera's mode.
  int32_t& chosenIndex(const std::string& mode);
  int32_t chosenIndex(const std::string& mode) const;
  int currentPresetIndex() const { return chosenIndex(cameraMode); }
  // Makes `index` the current mode's choice (-1 is the first); false, changing
  // nothing, past the list.
  bool choosePreset(int& index);
  // Preset `index` of the camera's mode; null past the list.
  const Json::Value& preset(int index) const;
  // The wire form, built when the file loaded, of a message of one of the
  // presets (as preset() gave it); null for any other value.
  const StampableWireForm* wireFormOf(const Json::Value& message) const;

 private:
  Json::Value config;
  // The executable's folder at start, where a reload looks when the executable's
  // path no longer leads to a configuration.
  std::string startFolder;
  std::string cameraMode;
  int32_t capturePresetIndex = -1;
  int32_t recordPresetIndex = -1;
  // Each preset message's wire form, by where the message lies in `config`,
  // which stays as loaded until the next load.
  std::unordered_map<const Json::Value*, StampableWireForm> wireForms;
  void prepareWireForms();
};

}  // namespace tovrin
