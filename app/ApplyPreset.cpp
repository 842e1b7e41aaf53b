#include <climits>
#include <iostream>
#include <string>

#include "app/ModeController.h"
#include "leds/StatusLeds.h"
#include "platform/CameraLink.h"
#include "presets/PresetEffect.h"

namespace tovrin {

void ModeController::applyPreset(int index) {
  if (!presets_.choosePreset(index)) return;
  const PresetEffect effect = decodePreset(presets_.preset(index));
  const std::string& cameraMode = presets_.mode();
  if (!effect.isObject) {
    std::cout << "Preset " << index << " of " << cameraMode << " is not an object" << std::endl;
  } else if (effect.named) {
    std::cout << "Switching " << cameraMode << " to: " << effect.name << std::endl;
  }
  // A preset that is no object plays nothing and sends nothing, but it still
  // stops the patterns of the one before.
  playPresetLeds(effect, index);
  sendPresetMessages(effect, index);
}

void ModeController::playPresetLeds(const PresetEffect& effect, int index) {
  lights_.clearAll();
  const std::string& cameraMode = presets_.mode();
  // Only some skipped entries are logged, once each: an entry naming no LED, or
  // missing a member, is passed over silently.
  for (const PassedOver& part : effect.passedOver) {
    if (part.sameEntryAsBefore) continue;
    if (part.why == PassedOverWhy::kLedEntryNotAnObject) {
      std::cout << "LED entry " << part.index << " of preset " << index << " of " << cameraMode
                << " is not an object, skipped" << std::endl;
    } else if (part.why == PassedOverWhy::kPatternNotText ||
               part.why == PassedOverWhy::kNotAStepLength) {
      std::cout << "LED entry " << part.index << " of preset " << index << " of " << cameraMode
                << " skipped: it needs a string pattern and a whole interval from 1 to "
                   "2147483647 ms"
                << std::endl;
    }
  }
  for (int led = 0; led < kStatusLedCount; ++led) {
    const PlayedLed& played = effect.leds[led];
    if (played.entry) lights_.assign(led, played.stepMs, played.pattern);
  }
}

void ModeController::sendPresetMessages(const PresetEffect& effect, int index) {
  // The camera is to end with the settings of this preset, whose LEDs now play:
  // the messages of the one before that have not started to go out are dropped.
  camera_.dropReplacedPresetMessages();
  // Without a session the camera refuses every command; the session's first
  // system-mode reply applies the preset again, messages and all.
  if (!camera_.hasToken()) return;
  const std::string& cameraMode = presets_.mode();
  // The messages sent and those passed over are logged in their order in the
  // preset. One too deep was left out at load, which said so.
  auto next = effect.messages.begin();
  const auto sendBefore = [&](unsigned end) {
    for (; next != effect.messages.end() && next->index < end; ++next) {
      camera_.sendPresetMessage(*next->message, presets_.wireFormOf(*next->message));
      pauseAfterPresetCommand();
    }
  };
  for (const PassedOver& part : effect.passedOver) {
    if (part.why == PassedOverWhy::kMessageNotAnObject) {
      sendBefore(part.index);
      std::cout << "Message " << part.index << " of preset " << index << " of " << cameraMode
                << " is not an object, not sent" << std::endl;
    } else if (part.why == PassedOverWhy::kMessageNotUtf8) {
      sendBefore(part.index);
      std::cout << "Message " << part.index << " of preset " << index << " of " << cameraMode
                << " is not sent: it holds text that is not UTF-8, which would reach the "
                   "camera altered"
                << std::endl;
    }
  }
  sendBefore(UINT_MAX);
}

}  // namespace tovrin
