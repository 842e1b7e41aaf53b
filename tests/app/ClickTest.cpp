// Mode-switch clicks: a switch not followed by another within 500 ms re-applies
// the current preset; a second one within 500 ms steps the preset on at once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ModeController.h"
#include "tests/support/DrivenController.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LogLines.h"

namespace tovrin {

namespace {

// Presets that only name themselves, so the log shows which one was applied.
const char* const kClickConfig = R"({
  "capture": { "modes": [ { "name": "c0" }, { "name": "c1" } ] },
  "record":  { "modes": [ { "name": "r0" }, { "name": "r1" }, { "name": "r2" } ] },
  "night":   { "modes": [ { "name": "n0" }, { "name": "n1" } ] },
  "":        { "modes": [ { "name": "e0" }, { "name": "e1" } ] },
  "empty":   { "modes": [] }
})";

// One pass of the run loop at `ms`: a mode-switch notification naming `switchTo`
// when it is not null, then the single-click check.
struct Pass {
  uint32_t ms;
  const char* switchTo;
};

struct ClickCase {
  const char* what;
  int captureIndex;  // stored indices before the passes
  int recordIndex;
  std::vector<Pass> passes;
  std::vector<std::string> lines;
  int captureIndexAfter;
  int recordIndexAfter;
};

// One row per case, laid out by hand.
// clang-format off
const ClickCase kClickCases[] = {
    {"one switch is a single click on the first pass at 500 ms, applying the first preset",
     -1, -1, {{1000, "record"}, {1250, nullptr}, {1499, nullptr}, {1500, nullptr}, {1600, nullptr}},
     {"single click!", "Switching record to: r0"}, -1, 0},
    {"a single click re-applies the stored preset", 0, 2, {{1000, "record"}, {1700, nullptr}},
     {"single click!", "Switching record to: r2"}, 0, 2},
    {"a second switch 300 ms later steps on at once and leaves no single click", -1, -1,
     {{1000, "record"}, {1300, "record"}, {1900, nullptr}, {2500, nullptr}},
     {"Switching record to: r0"}, -1, 0},
    {"a second switch 499 ms later is still a double click", -1, 0,
     {{1000, "record"}, {1499, "record"}, {3000, nullptr}}, {"Switching record to: r1"}, -1, 1},
    {"a second switch 500 ms later opens a window of its own", -1, 0,
     {{1000, "record"}, {1500, "record"}, {1999, nullptr}, {2000, nullptr}, {2600, nullptr}},
     {"single click!", "Switching record to: r0"}, -1, 0},
    {"stepping past the last preset wraps to the first", -1, 2,
     {{1000, "record"}, {1100, "record"}}, {"Switching record to: r0"}, -1, 0},
    {"a third switch after a double click opens a fresh window", -1, 0,
     {{1000, "record"}, {1100, "record"}, {1200, "record"}, {1699, nullptr}, {1700, nullptr}},
     {"Switching record to: r1", "single click!", "Switching record to: r1"}, -1, 1},
    {"a double click in a mode with no presets does nothing", -1, 1,
     {{1000, "empty"}, {1100, "empty"}, {2000, nullptr}}, {}, -1, 1},
    {"a single click in a mode with no presets applies nothing", -1, 1,
     {{1000, "empty"}, {1500, nullptr}}, {"single click!"}, -1, 1},
    {"a mode missing from the file has no presets", -1, 1,
     {{1000, "absent"}, {1100, "absent"}, {1200, "absent"}, {1700, nullptr}}, {"single click!"},
     -1, 1},
    {"each mode keeps its own preset", 1, 0,
     {{1000, "capture"}, {1100, "capture"}, {1200, "record"}, {1300, "record"}, {1400, "capture"},
      {1900, nullptr}},
     {"Switching capture to: c0", "Switching record to: r1", "single click!",
      "Switching capture to: c0"},
     0, 1},
    {"a double click steps the mode named by its second switch", 0, 0,
     {{1000, "capture"}, {1200, "record"}}, {"Switching record to: r1"}, 0, 1},
    {"another mode name shares the record slot and reads its own section", -1, 1,
     {{1000, "night"}, {1100, "night"}, {1200, "record"}, {1700, nullptr}},
     {"Switching night to: n0", "single click!", "Switching record to: r0"}, -1, 0},
    {"a window opened just before the clock wraps closes 500 ms later, after it", -1, 1,
     {{4294967000u, "record"}, {203, nullptr}, {204, nullptr}},
     {"single click!", "Switching record to: r1"}, -1, 1},
    {"a second switch across the wrap within 500 ms is a double click", -1, 1,
     {{4294967100u, "record"}, {299, "record"}, {1000, nullptr}},
     {"Switching record to: r2"}, -1, 2},
    {"the empty mode name shares the record slot and reads its own section", 1, 0,
     {{1000, ""}, {1100, ""}}, {"Switching  to: e1"}, 1, 1},
};
// clang-format on

TEST(Clicks, SwitchTimesDecideBetweenSingleAndDoubleClick) {
  for (const ClickCase& clickCase : kClickCases) {
    SCOPED_TRACE(clickCase.what);
    ModeController controller;
    controller.testOnlyPresets().testOnlyUseConfig(configFrom(kClickConfig));
    controller.testOnlyPresets().chosenIndex("capture") = clickCase.captureIndex;
    controller.testOnlyPresets().chosenIndex("record") = clickCase.recordIndex;

    LogCapture capture;
    for (const Pass& pass : clickCase.passes) {
      setFakeElapsedMs(pass.ms);
      if (pass.switchTo) {
        controller.testOnlyPresets().setMode(pass.switchTo);
        controller.onModeSwitch();
      }
      controller.checkSingleClick();
    }
    EXPECT_EQ(linesOf(capture.text()), clickCase.lines);
    EXPECT_EQ(controller.testOnlyPresets().chosenIndex("capture"), clickCase.captureIndexAfter);
    EXPECT_EQ(controller.testOnlyPresets().chosenIndex("record"), clickCase.recordIndexAfter);
    EXPECT_EQ(controller.testOnlyClicks().testOnlyOpenedAtMs(), 0u)
        << "no window may stay open after the last pass";
  }
}

// The switches arrive as the camera's notifications, through the dispatch.
TEST(Clicks, NotificationsDriveTheClicks) {
  ModeController controller;
  controller.testOnlyPresets().testOnlyUseConfig(configFrom(kClickConfig));
  Json::Value toCapture;
  toCapture["msg_id"] = 7;
  toCapture["type"] = "switch_to_cap_mode";
  Json::Value toRecord = toCapture;
  toRecord["type"] = "switch_to_rec_mode";

  LogCapture capture;
  setFakeElapsedMs(1000);
  controller.handleMessage(toRecord);
  setFakeElapsedMs(1200);
  controller.handleMessage(toCapture);  // double click: capture steps to its first preset
  setFakeElapsedMs(3000);
  controller.handleMessage(toCapture);
  setFakeElapsedMs(3600);
  controller.checkSingleClick();
  std::vector<std::string> shown;
  for (const std::string& line : linesOf(capture.text())) {
    if (line == "single click!" || line.rfind("Switching ", 0) == 0) shown.push_back(line);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Switching capture to: c0", "single click!",
                                             "Switching capture to: c0"}));
  EXPECT_EQ(controller.testOnlyPresets().mode(), "capture");
  EXPECT_EQ(controller.testOnlyPresets().chosenIndex("capture"), 0);
  EXPECT_EQ(controller.testOnlyPresets().chosenIndex("record"), -1);
}

}  // namespace

}  // namespace tovrin
