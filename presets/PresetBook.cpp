#include "presets/PresetBook.h"

#include <iostream>

#include "platform/FileSystem.h"
#include "util/JsonSupport.h"

namespace tovrin {

namespace {

// The list a double switch steps through in `mode`, or null when there is none.
const Json::Value& presetsOf(const Json::Value& config, const std::string& mode) {
  return memberOf(memberOf(config, mode), "modes");
}

// A chosen index that points past the new list goes back to the start.
void keepInRange(int32_t& index, unsigned count) {
  if (index >= 0 && static_cast<unsigned>(index) >= count) index = -1;
}

}  // namespace

PresetBook::PresetBook() : startFolder(executableFolder()) {}

bool PresetBook::reloadConfig() {
  std::cout << "Reloading the configuration" << std::endl;
  if (!loadConfig()) {
    std::cout << "Kept the configuration loaded before" << std::endl;
    return false;
  }
  keepInRange(capturePresetIndex, presetCount("capture"));
  // The record slot also serves every other mode name, but only a double switch
  // in record moves it, so record's own list decides whether it still fits. In
  // another mode, applying checks it against that mode's list and changes nothing
  // past the end, as a single switch there would.
  keepInRange(recordPresetIndex, presetCount("record"));
  // As a single switch would: with no mode known yet, the system-mode reply
  // applies the preset when it comes.
  return !cameraMode.empty();
}

unsigned PresetBook::presetCount() const { return presetCount(cameraMode); }

unsigned PresetBook::presetCount(const std::string& mode) const {
  const Json::Value& presets = presetsOf(config, mode);
  return presets.isArray() ? presets.size() : 0;
}

int32_t& PresetBook::chosenIndex(const std::string& mode) {
  return mode == "capture" ? capturePresetIndex : recordPresetIndex;
}

int32_t PresetBook::chosenIndex(const std::string& mode) const {
  return mode == "capture" ? capturePresetIndex : recordPresetIndex;
}

bool PresetBook::choosePreset(int& index) {
  if (index == -1) index = 0;
  if (index < 0 || static_cast<unsigned>(index) >= presetCount()) return false;
  chosenIndex(cameraMode) = index;
  return true;
}

const Json::Value& PresetBook::preset(int index) const {
  return elementOf(presetsOf(config, cameraMode), index);
}

void PresetBook::prepareWireForms() {
  wireForms.clear();
  if (!config.isObject()) return;
  // Every mode's list, as any name the camera gives its mode may pick one.
  for (const Json::Value& mode : config) {
    const Json::Value& presets = memberOf(mode, "modes");
    if (!presets.isArray()) continue;
    for (const Json::Value& preset : presets) {
      const Json::Value& messages = memberOf(preset, "messages");
      if (!messages.isArray()) continue;
      for (const Json::Value& message : messages) {
        if (message.isObject()) wireForms.emplace(&message, stampableWireForm(message));
      }
    }
  }
}

const StampableWireForm* PresetBook::wireFormOf(const Json::Value& message) const {
  const auto found = wireForms.find(&message);
  return found == wireForms.end() ? nullptr : &found->second;
}

}  // namespace tovrin
