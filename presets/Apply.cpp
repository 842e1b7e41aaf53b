#include <unistd.h>

#include <iostream>
#include <string>

#include "util/JsonSupport.h"
#include "app/ModeController.h"
#include "leds/StatusLeds.h"
#include "presets/LedEntry.h"

unsigned ModeController::presetCount() const {
  const Json::Value& presets = memberOf(memberOf(config, cameraMode), "modes");
  return presets.isArray() ? presets.size() : 0;
}

int ModeController::currentPresetIndex() const {
  return cameraMode == "capture" ? capturePresetIndex : recordPresetIndex;
}

void ModeController::applyPreset(int index) {
  const unsigned count = presetCount();
  if (index == -1) index = 0;
  if (index < 0 || static_cast<unsigned>(index) >= count) return;

  if (cameraMode == "capture") {
    capturePresetIndex = index;
  } else {
    recordPresetIndex = index;
  }
  for (int led = 0; led < kStatusLedCount; ++led) ledChannel(led).clear();

  const Json::Value& preset =
      elementOf(memberOf(memberOf(config, cameraMode), "modes"), index);
  if (!preset.isObject()) {
    std::cout << "Preset " << index << " of " << cameraMode << " is not an object" << std::endl;
    return;
  }

  std::string name;
  if (preset.isMember("name") && readString(preset["name"], name)) {
    std::cout << "Switching " << cameraMode << " to: " << name << std::endl;
  }

  const Json::Value& leds = memberOf(preset, "leds");
  if (leds.isArray()) {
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

  const Json::Value& messages = memberOf(preset, "messages");
  if (messages.isArray()) {
    for (unsigned i = 0; i < messages.size(); ++i) {
      if (!messages[i].isObject()) {
        std::cout << "Message " << i << " of preset " << index << " of " << cameraMode
                  << " is not an object, not sent" << std::endl;
        continue;
      }
      sendMessage(messages[i]);
      usleep(100);
    }
  }
}
