// LED playback: what the four channels write, and when, as the run loop ticks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ModeController.h"
#include "tests/support/DrivenController.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingGpio.h"

namespace tovrin {

namespace {

struct Apply {
  uint32_t ms;
  int index;
};

struct LedCase {
  const char* what;
  const char* presets;  // the "modes" array of the record section
  std::vector<Apply> applies;
  uint32_t firstMs;  // the loop ticks every millisecond from firstMs to lastMs
  uint32_t lastMs;
  std::vector<PinWrite> writes;
};

// One row per case, laid out by hand.
// clang-format off
const LedCase kLedCases[] = {
    {"\"1\" writes the on-level once and never again",
     R"([{ "leds": [ { "id": "bluepower", "pattern": "1", "interval": 100 } ] }])",
     {{1000, 0}}, 1000, 4000, {{6, 1, 1000}}},
    {"\"10\" at 500 ms alternates every 500 ms, starting with on",
     R"([{ "leds": [ { "id": "redpower", "pattern": "10", "interval": 500 } ] }])",
     {{1000, 0}}, 1000, 3000,
     {{54, 1, 1000}, {54, 0, 1500}, {54, 1, 2000}, {54, 0, 2500}, {54, 1, 3000}}},
    {"a character other than 0 and 1 holds the level for its step",
     R"([{ "leds": [ { "id": "bluepower", "pattern": "1x0", "interval": 100 } ] }])",
     {{1000, 0}}, 1000, 1400, {{6, 1, 1000}, {6, 0, 1200}, {6, 1, 1300}}},
    {"a held step still counts as a step, so the on step after it is written again",
     R"([{ "leds": [ { "id": "bluepower", "pattern": "1x", "interval": 100 } ] }])",
     {{1000, 0}}, 1000, 1450, {{6, 1, 1000}, {6, 1, 1200}, {6, 1, 1400}}},
    {"shutter and wifi are on when low",
     R"([{ "leds": [ { "id": "shutter", "pattern": "10", "interval": 100 },
                     { "id": "wifi", "pattern": "01", "interval": 100 } ] }])",
     {{1000, 0}}, 1000, 1100, {{12, 0, 1000}, {114, 1, 1000}, {12, 1, 1100}, {114, 0, 1100}}},
    {"the channels are updated blue, red, shutter, wifi, whatever the order in the file",
     R"([{ "leds": [ { "id": "wifi", "pattern": "1", "interval": 7 },
                     { "id": "shutter", "pattern": "1", "interval": 7 },
                     { "id": "redpower", "pattern": "1", "interval": 7 },
                     { "id": "bluepower", "pattern": "1", "interval": 7 } ] }])",
     {{1000, 0}}, 1000, 1100, {{6, 1, 1000}, {54, 1, 1000}, {12, 0, 1000}, {114, 0, 1000}}},
    {"the tick is due first at 5 ms",
     R"([{ "leds": [ { "id": "bluepower", "pattern": "1", "interval": 100 } ] }])",
     {{0, 0}}, 0, 20, {{6, 1, 5}}},
    {"the tick runs only every 5 ms however short the steps",
     R"([{ "leds": [ { "id": "bluepower", "pattern": "10", "interval": 1 } ] }])",
     {{1000, 0}}, 1000, 1020,
     {{6, 1, 1000}, {6, 0, 1005}, {6, 1, 1010}, {6, 0, 1015}, {6, 1, 1020}}},
    {"a channel the next preset leaves out stops writing",
     R"([{ "leds": [ { "id": "bluepower", "pattern": "10", "interval": 100 },
                     { "id": "redpower", "pattern": "10", "interval": 100 } ] },
         { "leds": [ { "id": "redpower", "pattern": "10", "interval": 100 } ] }])",
     {{1000, 0}, {1150, 1}}, 1000, 1400,
     {{6, 1, 1000}, {54, 1, 1000}, {6, 0, 1100}, {54, 0, 1100}, {54, 1, 1150}, {54, 0, 1250},
      {54, 1, 1350}}},
    {"re-applying restarts at step 0 and writes at once",
     R"([{ "leds": [ { "id": "bluepower", "pattern": "10", "interval": 100 } ] }])",
     {{1000, 0}, {1052, 0}}, 1000, 1260, {{6, 1, 1000}, {6, 1, 1055}, {6, 0, 1155}, {6, 1, 1255}}},
    {"a later entry for the same LED wins",
     R"([{ "leds": [ { "id": "bluepower", "pattern": "1", "interval": 100 },
                     { "id": "bluepower", "pattern": "0", "interval": 100 } ] }])",
     {{1000, 0}}, 1000, 1500, {{6, 0, 1000}}},
};
// clang-format on

// The row's presets as the record mode's, which is the mode the camera is in.
void loadRecordPresets(ModeController& controller, const LedCase& ledCase) {
  controller.testOnlyPresets().testOnlyUseConfig(
      configFrom(std::string(R"({ "record": { "modes": )") + ledCase.presets + " } }"));
  controller.testOnlyPresets().setMode("record");
}

TEST(LedPlayback, PatternsPlayOnTheFiveMillisecondTick) {
  for (const LedCase& ledCase : kLedCases) {
    SCOPED_TRACE(ledCase.what);
    ModeController controller;
    loadRecordPresets(controller, ledCase);
    clearPinWrites();
    std::size_t nextApply = 0;
    for (uint32_t ms = ledCase.firstMs; ms <= ledCase.lastMs; ++ms) {
      setFakeElapsedMs(ms);
      if (nextApply < ledCase.applies.size() && ledCase.applies[nextApply].ms == ms) {
        controller.applyPreset(ledCase.applies[nextApply++].index);
      }
      controller.updateLeds();
    }
    EXPECT_EQ(pinWrites(), ledCase.writes);
  }
}

// The same rows with a loop that sleeps until something is due, as the program's
// does, instead of turning every millisecond: the same writes in the same order,
// each at the same time or, where a preset applied within a tick already run
// starts at once instead of on the next tick, less than a tick sooner.
TEST(LedPlayback, AWaitUntilTheNextDueStepWritesNoLaterThanATickEachMs) {
  for (const LedCase& ledCase : kLedCases) {
    SCOPED_TRACE(ledCase.what);
    ModeController controller;
    loadRecordPresets(controller, ledCase);
    // A session held: no token request is due.
    controller.testOnlyCamera().useToken(1);
    clearPinWrites();
    std::size_t nextApply = 0;
    uint32_t ms = ledCase.firstMs;
    for (int pass = 0; pass < 100000 && ms <= ledCase.lastMs; ++pass) {
      setFakeElapsedMs(ms);
      if (nextApply < ledCase.applies.size() && ledCase.applies[nextApply].ms == ms) {
        controller.applyPreset(ledCase.applies[nextApply++].index);
      }
      controller.updateLeds(ms);
      uint32_t wakeMs = ms + controller.msUntilNextDue(ms);
      // The test's own events (a preset applied) wake the loop as a message would.
      if (nextApply < ledCase.applies.size() && ledCase.applies[nextApply].ms < wakeMs) {
        wakeMs = ledCase.applies[nextApply].ms;
      }
      ms = wakeMs;
    }
    const std::vector<PinWrite>& writes = pinWrites();
    ASSERT_EQ(writes.size(), ledCase.writes.size()) << testing::PrintToString(writes);
    for (std::size_t i = 0; i < writes.size(); ++i) {
      SCOPED_TRACE(testing::PrintToString(writes[i]));
      const PinWrite& expected = ledCase.writes[i];
      EXPECT_EQ(writes[i].pin, expected.pin);
      EXPECT_EQ(writes[i].level, expected.level);
      EXPECT_LE(writes[i].atMs, expected.atMs);
      EXPECT_LT(expected.atMs - writes[i].atMs, kLedTickMs);
    }
  }
}

// A tick that falls between two loop passes is run on the next pass, once.
TEST(LedPlayback, LateLoopPassRunsOneTickWithTheTimeItReads) {
  ModeController controller;
  controller.testOnlyLights().assign(kRedPower, 10, "10");
  clearPinWrites();
  for (uint32_t ms : {5u, 8u, 9u, 33u, 34u, 37u, 40u}) {
    setFakeElapsedMs(ms);
    controller.updateLeds();
  }
  // Started at 5. At 33 the pattern is back on step 0 (step 2 of "10"), so nothing
  // changed; at 37 it is on step 1 and turns off; 40 is still step 1.
  EXPECT_EQ(pinWrites(), (std::vector<PinWrite>{{54, 1, 5}, {54, 0, 37}}));
  EXPECT_EQ(controller.testOnlyLights().testOnlyTicks(), 8u);
}

// The elapsed milliseconds wrap after 49.7 days: a pattern started before goes on
// in step, and a preset applied after lights its LEDs.
TEST(LedPlayback, PatternsGoOnAcrossTheClockWrapping) {
  ModeController controller;
  controller.testOnlyPresets().testOnlyUseConfig(configFrom(R"({ "record": { "modes": [
      { "leds": [ { "id": "redpower", "pattern": "10", "interval": 100 } ] },
      { "leds": [ { "id": "bluepower", "pattern": "10", "interval": 100 } ] } ] } })"));
  controller.testOnlyPresets().setMode("record");
  const uint32_t started = 4294967040u;  // 256 ms before the wrap, on a tick
  clearPinWrites();
  uint32_t ms = started;
  for (int passes = 0; passes <= 600; ++passes, ++ms) {
    setFakeElapsedMs(ms);
    if (ms == started) controller.applyPreset(0);
    if (ms == 200) controller.applyPreset(1);
    controller.updateLeds();
  }
  // 300 ms after the start is 44 after the wrap; the tick that sees it is at 45.
  EXPECT_EQ(pinWrites(), (std::vector<PinWrite>{{54, 1, started},
                                                {54, 0, started + 100},
                                                {54, 1, started + 200},
                                                {54, 0, 45},
                                                {54, 1, 145},
                                                {6, 1, 200},
                                                {6, 0, 300}}));
}

// A pattern that has played for more than 2^32 ms keeps its rhythm: no step is
// cut short or drawn out where the time since its start would wrap.
TEST(LedPlayback, APatternOlderThanTheClockRangeKeepsItsRhythm) {
  ModeController controller;
  controller.testOnlyLights().assign(kRedPower, 100, "10");
  setFakeElapsedMs(1000);
  controller.updateLeds();
  tickLedsEachMs(controller, 1001, 1300);
  clearPinWrites();
  // 2^32 ms after its start is 1000 after the wrap.
  uint32_t ms = 4294967296u - 700;
  for (int passes = 0; passes < 3000; ++passes, ++ms) {
    setFakeElapsedMs(ms);
    controller.updateLeds();
  }
  const std::vector<PinWrite>& writes = pinWrites();
  ASSERT_GE(writes.size(), 25u);
  for (std::size_t i = 1; i < writes.size(); ++i) {
    SCOPED_TRACE("write " + std::to_string(i) + " at " + std::to_string(writes[i].atMs));
    EXPECT_NE(writes[i].level, writes[i - 1].level);
    const uint32_t gap = writes[i].atMs - writes[i - 1].atMs;
    // Each step is written on the first 5 ms tick at or after its edge.
    EXPECT_GE(gap, 95u);
    EXPECT_LE(gap, 105u);
  }
}

}  // namespace

}  // namespace tovrin
