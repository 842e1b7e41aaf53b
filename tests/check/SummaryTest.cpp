#include <gtest/gtest.h>

#include <string>

#include "presets/ConfigLoader.h"
#include "tools/check/Summary.h"

namespace tovrin::check {

namespace {

// EXPECT_EQ does not stop the test: after a bad status the caller still gets the result and
// compares its summary, and the failure message carries the JSON.
LoadedConfig loadedOrFail(const std::string& text) {
  LoadedConfig loaded = loadConfigText(text);
  EXPECT_EQ(ConfigStatus::kLoaded, loaded.status) << text;
  return loaded;
}

// The input puts record before capture and wifi before bluepower, while the expected text has both
// pairs in alphabetical order. Presets keep their array order.
TEST(Summary, ListsEachModesPresetsInSwitchOrder) {
  const std::string summary = describePresets(loadedOrFail(R"({
    "record": {"modes": [
      {"name": "video", "leds": [{"id": "redpower", "pattern": "1", "interval": 1000}],
       "messages": [{"msg_id": 2}]},
      {"name": "night", "leds": [{"id": "wifi", "pattern": "10", "interval": 250},
                                 {"id": "bluepower", "pattern": "1100", "interval": 300.0}],
       "messages": [{"msg_id": 2}, {"msg_id": 3}]}
    ]},
    "capture": {"modes": [{"leds": [], "messages": []}]}
  })"));
  EXPECT_EQ(
      "\"capture\": 1 preset, in the order a double switch steps through them\n"
      "  [0] (no name)\n"
      "      no LED patterns\n"
      "      no messages\n"
      "\"record\": 2 presets, in the order a double switch steps through them\n"
      "  [0] \"video\"\n"
      "      redpower \"1\" every 1000 ms\n"
      "      1 message\n"
      "  [1] \"night\"\n"
      "      bluepower \"1100\" every 300 ms\n"
      "      wifi \"10\" every 250 ms\n"
      "      2 messages\n",
      summary);
}

TEST(Summary, ShowsWhatTheProgramPlaysAndSends) {
  // The later wifi entry replaces the earlier one, a skipped entry replaces
  // nothing, and entries that are not objects are not sent.
  const std::string summary = describePresets(loadedOrFail(R"({
    "capture": {"modes": [
      {"name": "p",
       "leds": [{"id": "wifi", "pattern": "1", "interval": 5},
                {"id": "wifi", "pattern": "10", "interval": 7},
                {"id": "wifi", "pattern": "111", "interval": 0},
                {"id": "shutter", "pattern": "1"},
                {"id": "blue", "pattern": "1", "interval": 5}],
       "messages": [{"msg_id": 2}, 5, {"type": "x"}]},
      3
    ]}
  })"));
  // Of five LED entries one line is left: interval 7 replaces 5, and the other three add nothing.
  // The bare 3 still takes index 1 and counts as a preset.
  EXPECT_EQ(
      "\"capture\": 2 presets, in the order a double switch steps through them\n"
      "  [0] \"p\"\n"
      "      wifi \"10\" every 7 ms\n"
      "      2 messages\n"
      "  [1] (not an object: stops the LED patterns, sends nothing)\n",
      summary);
}

TEST(Summary, ModesWithoutPresets) {
  EXPECT_EQ("no presets\n", describePresets(loadedOrFail("[1, 2]")));
  EXPECT_EQ("no presets\n", describePresets(loadedOrFail("{}")));
  // capture is listed as a mode even with the number 3 as its value, whereas version with the
  // number 2 is reported as ignored.
  EXPECT_EQ(
      "\"capture\": no presets\n"
      "\"record\": no presets\n"
      "\"version\": not a mode's section, ignored\n"
      "\"video\": no presets\n",
      describePresets(loadedOrFail(
          R"({"capture": 3, "record": {"modes": {}}, "version": 2, "video": {"modes": []}})")));
}

TEST(Summary, ModeTheCameraOnlyReportsIsNotSteppedThrough) {
  EXPECT_EQ(
      "\"timelapse\": 1 preset, applied only when the camera reports \"timelapse\" as its "
      "system mode, at record's current index; a double switch never steps through them\n"
      "  [0] \"slow\"\n"
      "      no LED patterns\n"
      "      no messages\n",
      describePresets(loadedOrFail(R"({"timelapse": {"modes": [{"name": "slow"}]}})")));
}

}  // namespace

}  // namespace tovrin::check
