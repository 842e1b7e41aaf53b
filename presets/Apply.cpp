/*
 * Applies one preset of the current mode: its index is checked and stored, its LED patterns
 * assigned and its messages sent, in that order. The list is looked up by cameraMode each time,
 * while the stored index is what currentPresetIndex reports from then on. An index outside the
 * list ends the work before an LED or message is touched, but a bad LED entry or message is only
 * skipped and the rest still get their turn.
 */
#include <unistd.h>

#include <iostream>
#include <string>

#include "app/ModeController.h"
#include "leds/StatusLeds.h"
#include "presets/PresetRules.h"
#include "util/JsonSupport.h"

namespace {

// The list a double switch steps through in `mode`, or null when there is none.
const Json::Value& presetsOf(const Json::Value& config, const std::string& mode) {
  return memberOf(memberOf(config, mode), "modes");
}

}  // namespace

unsigned ModeController::presetCount() const { return presetCount(cameraMode); }

unsigned ModeController::presetCount(const std::string& mode) const {
  const Json::Value& presets = presetsOf(config, mode);
  // A "modes" that is not an array counts as empty, so choosePreset refuses every index for it.
  return presets.isArray() ? presets.size() : 0;
}

int ModeController::currentPresetIndex() const {
  // Any mode but "capture", even an empty one, shares the record index.
  return cameraMode == "capture" ? capturePresetIndex : recordPresetIndex;
}

void ModeController::applyPreset(int index) {
  // The index goes in by reference: a -1 comes back as 0, and the lines below use that 0.
  if (!choosePreset(index)) return;
  const Json::Value& preset = elementOf(presetsOf(config, cameraMode), index);
  std::string name;
  if (!preset.isObject()) {
    std::cout << "Preset " << index << " of " << cameraMode << " is not an object" << std::endl;
  } else if (presetDisplayName(preset, name)) {
    std::cout << "Switching " << cameraMode << " to: " << name << std::endl;
  }
  // A preset that is no object plays nothing and sends nothing, but it still
  // stops the patterns of the one before.
  playPresetLeds(preset, index);
  sendPresetMessages(preset, index);
}

bool ModeController::choosePreset(int& index) {
  if (index == -1) index = 0;
  // With three presets 0 to 2 pass and 3 is refused; with none even 0 is, and the stored index
  // stays as it was.
  if (index < 0 || static_cast<unsigned>(index) >= presetCount()) return false;
  if (cameraMode == "capture") {
    capturePresetIndex = index;
  } else {
    recordPresetIndex = index;
  }
  return true;
}

void ModeController::playPresetLeds(const Json::Value& preset, int index) {
  // Cleared before the list is checked, so an LED with no usable entry is left without a pattern.
  for (int led = 0; led < kStatusLedCount; ++led) ledChannel(led).clear();
  const Json::Value& leds = memberOf(preset, "leds");
  if (!leds.isArray()) return;
  for (unsigned i = 0; i < leds.size(); ++i) {
    const Json::Value& entry = leds[i];
    if (!entry.isObject()) {
      std::cout << "LED entry " << i << " of preset " << index << " of " << cameraMode
                << " is not an object, skipped" << std::endl;
      continue;
    }
    if (!entry.isMember("id") || !entry.isMember("pattern") || !entry.isMember("interval")) {
      continue;
    }
    const int led = statusLedIndexOf(entry["id"]);
    if (led < 0) continue;
    const Json::Value& interval = entry["interval"];
    const Json::Value& pattern = entry["pattern"];
    // Checked before the conversion below, since asInt throws on a value that does not fit an int.
    if (!isStepLength(interval) || !pattern.isString()) {
      std::cout << "LED entry " << i << " of preset " << index << " of " << cameraMode
                << " skipped: it needs a string pattern and a whole interval from 1 to "
                   "2147483647 ms"
                << std::endl;
      continue;
    }
    ledChannel(led).assign(static_cast<uint32_t>(interval.asInt()), pattern.asString());
  }
}

void ModeController::sendPresetMessages(const Json::Value& preset, int index) {
  // Without a session the camera refuses every command; the session's first
  // system-mode reply applies the preset again, messages and all.
  if (token == -1) return;
  const Json::Value& messages = memberOf(preset, "messages");
  if (!messages.isArray()) return;
  for (unsigned i = 0; i < messages.size(); ++i) {
    if (!messages[i].isObject()) {
      std::cout << "Message " << i << " of preset " << index << " of " << cameraMode
                << " is not an object, not sent" << std::endl;
      continue;
    }
    if (!holdsOnlyUtf8(messages[i])) {
      std::cout << "Message " << i << " of preset " << index << " of " << cameraMode
                << " is not sent: it holds text that is not UTF-8, which would reach the "
                   "camera altered"
                << std::endl;
      continue;
    }
    sendMessage(messages[i]);
    // Microseconds, so a pause of about 0.1 ms after each message sent; skipped ones add none.
    usleep(100);
  }
}
