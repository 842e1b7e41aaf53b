#include "tests/fuzz/cases/ConfigCase.h"

#include <json/value.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/ModeController.h"
#include "presets/ConfigLoader.h"
#include "tests/fuzz/cases/CaseSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingGpio.h"
#include "util/JsonSupport.h"

namespace tovrin {

namespace {

// Bounds one input's work; a small input can list thousands of presets.
constexpr unsigned kMaxPresetsApplied = 32;
constexpr std::size_t kMaxModeNames = 16;

class ConfigDriver {
 public:
  explicit ConfigDriver(ModeController& controller) : c_(controller) {}

  void driveMode(const std::string& mode) {
    c_.testOnlyPresets().setMode(mode);
    const unsigned count = c_.testOnlyPresets().presetCount();
    const unsigned applied = std::min(count, kMaxPresetsApplied);
    for (int index = -1; index <= static_cast<int>(applied); ++index) {
      const int before = c_.testOnlyPresets().currentPresetIndex();
      c_.applyPreset(index);
      const int expected = index == -1 ? (count > 0 ? 0 : before)
                                       : (static_cast<unsigned>(index) < count ? index : before);
      if (c_.testOnlyPresets().currentPresetIndex() != expected) {
        fail("applying preset " + std::to_string(index) + " of \"" + mode + "\" left index " +
             std::to_string(c_.testOnlyPresets().currentPresetIndex()));
      }
      tick(3);
    }
    // A double click, a lone click that turns single, and another double click.
    click();
    advance(100);
    click();
    tick(2);
    click();
    advance(600);
    c_.checkSingleClick();
    tick(2);
    click();
    advance(499);
    click();
    c_.checkSingleClick();
    tick(4);
  }

  void checkPinWrites() {
    for (const PinWrite& write : pinWrites()) {
      const bool knownPin =
          write.pin == 6 || write.pin == 54 || write.pin == 12 || write.pin == 114;
      if (!knownPin || write.level > 1) {
        fail("pin " + std::to_string(write.pin) + " written with level " +
             std::to_string(write.level));
        return;
      }
    }
  }

  const std::string& problem() const { return problem_; }

 private:
  void advance(uint32_t ms) {
    nowMs_ += ms;
    setFakeElapsedMs(nowMs_);
  }
  void click() { c_.onModeSwitch(); }
  // LED ticks 7 ms apart, so every one is due.
  void tick(int count) {
    for (int i = 0; i < count; ++i) {
      advance(7);
      c_.updateLeds();
    }
  }
  void fail(const std::string& what) {
    if (problem_.empty()) problem_ = what;
  }

  ModeController& c_;
  // Matches the clock value runConfigCase sets before it builds the controller, so the first
  // advance adds just its own amount.
  uint32_t nowMs_ = 1;
  std::string problem_;
};

}  // namespace

std::string runConfigCase(const uint8_t* data, std::size_t size) {
  clearPinWrites();
  setFakeElapsedMs(1);
  ModeController c;
  // Kept as loadConfig keeps the file.
  LoadedConfig loaded = loadConfigText(textOf(data, size));
  const bool parsed = loaded.status == ConfigStatus::kLoaded;
  Json::Value kept = keptRoot(std::move(loaded));
  if (parsed) c.testOnlyPresets().testOnlyUseConfig(kept);
  const Json::Value original = c.testOnlyPresets().testOnlyConfiguration();

  std::vector<std::string> modes = {"capture", "record", ""};
  if (c.testOnlyPresets().testOnlyConfiguration().isObject()) {
    std::vector<std::string> names = c.testOnlyPresets().testOnlyConfiguration().getMemberNames();
    if (names.size() > kMaxModeNames) names.resize(kMaxModeNames);
    modes.insert(modes.end(), names.begin(), names.end());
  }

  ConfigDriver driver(c);
  for (const std::string& mode : modes) driver.driveMode(mode);
  driver.checkPinWrites();
  if (!driver.problem().empty()) return driver.problem();
  // Counting and applying only read: nothing may be added to the configuration.
  if (!(c.testOnlyPresets().testOnlyConfiguration() == original))
    return "counting or applying presets changed the configuration";
  return "";
}

}  // namespace tovrin
