// Configurations with values of the wrong kind: counted, applied and clicked
// without a crash, with the log lines that name what was skipped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ModeController.h"
#include "tests/support/DrivenController.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LogLines.h"
#include "tests/support/LoopbackLine.h"
#include "tests/support/RecordingGpio.h"
#include "util/JsonSupport.h"

namespace tovrin {

namespace {

struct KindCase {
  std::string what;
  std::string config;
  unsigned presets;                // what presetCount() must say for "record"
  std::vector<std::string> lines;  // logged by applyPreset(0), sends left out
  std::vector<PinWrite> writes;    // on the first LED tick after it
  std::string sent;                // JSON array of the messages it sends
};

// Every channel plays "1" before the preset is applied; a preset that is applied
// clears them all, one that is not leaves them playing.
const std::vector<PinWrite> kChannelsUntouched = {
    {6, 1, 1000}, {54, 1, 1000}, {12, 0, 1000}, {114, 0, 1000}};
const std::vector<PinWrite> kChannelsCleared = {};

std::string presetWith(const std::string& members) {
  return R"({ "record": { "modes": [ { )" + members + " } ] } }";
}

std::string ledSkipped(int entry) {
  return "LED entry " + std::to_string(entry) +
         " of preset 0 of record skipped: it needs a string pattern and a whole interval "
         "from 1 to 2147483647 ms";
}

std::string ledNotAnObject(int entry) {
  return "LED entry " + std::to_string(entry) + " of preset 0 of record is not an object, skipped";
}

std::string messageNotAnObject(int entry) {
  return "Message " + std::to_string(entry) + " of preset 0 of record is not an object, not sent";
}

std::vector<KindCase> kindCases() {
  // One row per case, laid out by hand.
  // clang-format off
  std::vector<KindCase> cases = {
      {"top level is an array", "[1, 2]", 0, {}, kChannelsUntouched, "[]"},
      {"top level is a number", "42", 0, {}, kChannelsUntouched, "[]"},
      {"top level is a string", R"("record")", 0, {}, kChannelsUntouched, "[]"},
      {"mode entry is a number", R"({ "record": 5 })", 0, {}, kChannelsUntouched, "[]"},
      {"mode entry is an array", R"({ "record": [ { "modes": [ {} ] } ] })", 0, {},
       kChannelsUntouched, "[]"},
      {"modes is an object", R"({ "record": { "modes": { "name": "a" } } })", 0, {},
       kChannelsUntouched, "[]"},
      {"modes is a string", R"({ "record": { "modes": "abc" } })", 0, {}, kChannelsUntouched,
       "[]"},
      {"preset is a number", R"({ "record": { "modes": [ 7 ] } })", 1,
       {"Preset 0 of record is not an object"}, kChannelsCleared, "[]"},
      {"preset is an array", R"({ "record": { "modes": [ [ { "name": "a" } ] ] } })", 1,
       {"Preset 0 of record is not an object"}, kChannelsCleared, "[]"},
      {"name is an object",
       presetWith(R"("name": { "a": 1 },
                     "leds": [ { "id": "wifi", "pattern": "1", "interval": 100 } ])"),
       1, {}, {{114, 0, 1000}}, "[]"},
      {"name is an array", presetWith(R"("name": [ "a" ], "messages": [ { "msg_id": 2 } ])"), 1,
       {}, kChannelsCleared, R"([ { "msg_id": 2 } ])"},
      {"a numeric name reads as a string", presetWith(R"("name": 5)"), 1,
       {"Switching record to: 5"}, kChannelsCleared, "[]"},
      {"LED entries that are not objects",
       presetWith(R"("leds": [ 5, "wifi", [ "wifi" ], null,
                               { "id": "wifi", "pattern": "1", "interval": 100 } ])"),
       1, {ledNotAnObject(0), ledNotAnObject(1), ledNotAnObject(2), ledNotAnObject(3)},
       {{114, 0, 1000}}, "[]"},
      {"patterns that are not strings",
       presetWith(R"("leds": [ { "id": "wifi", "pattern": 1, "interval": 100 },
                               { "id": "shutter", "pattern": [ "1" ], "interval": 100 },
                               { "id": "redpower", "pattern": { "p": "1" }, "interval": 100 },
                               { "id": "bluepower", "pattern": null, "interval": 100 } ])"),
       1, {ledSkipped(0), ledSkipped(1), ledSkipped(2), ledSkipped(3)}, kChannelsCleared, "[]"},
      {"entries missing a member or naming no LED are skipped silently",
       presetWith(R"("leds": [ { "id": "bluepower", "pattern": "1" },
                               { "id": "redpower", "interval": 100 },
                               { "pattern": "1", "interval": 100 },
                               { "id": "green", "pattern": "1", "interval": 0 },
                               { "id": 5, "pattern": "1", "interval": 100 },
                               { "id": [ "wifi" ], "pattern": 7, "interval": 100 },
                               { "id": "Wifi", "pattern": "1", "interval": 100 },
                               { "id": "shutter", "pattern": "1", "interval": 100 } ])"),
       1, {}, {{12, 0, 1000}}, "[]"},
      {"leds that is not an array is ignored",
       presetWith(R"("leds": { "id": "wifi", "pattern": "1", "interval": 100 })"), 1, {},
       kChannelsCleared, "[]"},
      {"messages that are not objects are not sent, the others are, in order",
       presetWith(R"("messages": [ 5, { "msg_id": 2, "type": "a" }, "x", [ 1 ], null,
                                   { "msg_id": 3 } ])"),
       1, {messageNotAnObject(0), messageNotAnObject(2), messageNotAnObject(3),
           messageNotAnObject(4)},
       kChannelsCleared, R"([ { "msg_id": 2, "type": "a" }, { "msg_id": 3 } ])"},
      {"messages that is not an array sends nothing", presetWith(R"("messages": { "msg_id": 2 })"),
       1, {}, kChannelsCleared, "[]"},
  };
  // clang-format on
  return cases;
}

std::vector<KindCase> intervalCases() {
  std::vector<KindCase> cases;
  // An interval is used only when it is a whole number of milliseconds from 1 to
  // 2147483647; zero would divide by zero on the next tick.
  for (const char* interval :
       {"0", "-5", "1.5", "2.5", "0.5", "2147483648", "4294967296", "1e10", "true", "false", "null",
        R"("100")", "[ 100 ]", R"({ "ms": 100 })"}) {
    cases.push_back({std::string("interval ") + interval + " is refused",
                     presetWith(std::string(R"("leds": [ { "id": "bluepower", "pattern": "1",
                                                           "interval": )") +
                                interval + " } ]"),
                     1,
                     {ledSkipped(0)},
                     kChannelsCleared,
                     "[]"});
  }
  for (const char* interval : {"1", "100", "100.0", "1e2", "2147483647"}) {
    cases.push_back({std::string("interval ") + interval + " is used",
                     presetWith(std::string(R"("leds": [ { "id": "bluepower", "pattern": "1",
                                                           "interval": )") +
                                interval + " } ]"),
                     1,
                     {},
                     {{6, 1, 1000}},
                     "[]"});
  }
  return cases;
}

void preloadChannels(ModeController& controller) {
  for (int led = 0; led < kStatusLedCount; ++led) controller.testOnlyLights().assign(led, 100, "1");
}

// Counts the presets of "record", applies the first, ticks the LEDs, then double
// and single clicks, checking each step against the case.
void checkKindCase(const KindCase& kindCase) {
  {
    SCOPED_TRACE(kindCase.what + ": " + kindCase.config);
    LoopbackLine line;
    ModeController controller;
    controller.testOnlyPresets().testOnlyUseConfig(configFrom(kindCase.config));
    controller.testOnlyPresets().setMode("record");
    controller.testOnlyCamera().useToken(9);
    controller.testOnlyCamera().attach(line.programEnd());
    preloadChannels(controller);
    clearPinWrites();
    const Json::Value sentArray = configFrom(kindCase.sent);
    std::vector<Json::Value> sent(sentArray.begin(), sentArray.end());
    for (Json::Value& message : sent) {
      if (!message.isMember("token")) message["token"] = 9;
    }

    EXPECT_EQ(controller.testOnlyPresets().presetCount(), kindCase.presets);

    LogCapture capture;
    setFakeElapsedMs(1000);
    controller.applyPreset(0);
    const std::vector<std::string> applyLines = linesWithoutSends(capture.text());
    EXPECT_EQ(applyLines, kindCase.lines);
    controller.updateLeds();
    EXPECT_EQ(pinWrites(), kindCase.writes);
    EXPECT_EQ(line.takeMessages(), sent);
    EXPECT_EQ(controller.testOnlyPresets().chosenIndex("record"), kindCase.presets == 0 ? -1 : 0);

    // A double click, then a single click: each applies the one preset again.
    LogCapture clickLog;
    for (uint32_t ms : {2000u, 2100u, 3000u}) {
      setFakeElapsedMs(ms);
      controller.onModeSwitch();
      controller.checkSingleClick();
    }
    setFakeElapsedMs(3500);
    controller.checkSingleClick();
    tickLedsEachMs(controller, 3500, 3600);
    std::vector<std::string> clickLines;
    if (kindCase.presets == 1) clickLines = applyLines;
    clickLines.push_back("single click!");
    if (kindCase.presets == 1) {
      clickLines.insert(clickLines.end(), applyLines.begin(), applyLines.end());
    }
    EXPECT_EQ(linesWithoutSends(clickLog.text()), clickLines);
    EXPECT_EQ(line.takeMessages().size(), 2 * sent.size());
    controller.testOnlyCamera().testOnlyDetach();
  }
}

TEST(WrongKinds, AreCountedAppliedAndClickedWithoutACrash) {
  for (const KindCase& kindCase : kindCases()) checkKindCase(kindCase);
}

TEST(WrongKinds, AnLedIntervalIsUsedOnlyAsAWholeNumberOfMillisecondsFromOne) {
  for (const KindCase& kindCase : intervalCases()) checkKindCase(kindCase);
}

// A preset that is not an object still takes its place in the list, so the next
// double click steps past it.
TEST(WrongKinds, PresetThatIsNotAnObjectIsSteppedPast) {
  ModeController controller;
  controller.testOnlyPresets().testOnlyUseConfig(configFrom(R"({ "capture": { "modes": [
    { "name": "first" }, 7, { "name": "third", "leds": [ 5 ] } ] } })"));
  controller.testOnlyPresets().setMode("capture");
  controller.testOnlyLights().assign(kBluePower, 100, "1");
  clearPinWrites();

  LogCapture capture;
  for (uint32_t ms : {1000u, 1100u, 2000u, 2100u, 3000u, 3100u, 4000u}) {
    setFakeElapsedMs(ms);
    controller.onModeSwitch();
    controller.checkSingleClick();
    if (ms == 2100) {
      EXPECT_EQ(controller.testOnlyPresets().chosenIndex("capture"), 1);
    }
  }
  setFakeElapsedMs(4500);
  controller.checkSingleClick();
  tickLedsEachMs(controller, 4500, 4600);
  EXPECT_EQ(linesOf(capture.text()),
            (std::vector<std::string>{
                "Switching capture to: first", "Preset 1 of capture is not an object",
                "Switching capture to: third",
                "LED entry 0 of preset 2 of capture is not an object, skipped", "single click!",
                "Switching capture to: third",
                "LED entry 0 of preset 2 of capture is not an object, skipped"}));
  EXPECT_EQ(controller.testOnlyPresets().chosenIndex("capture"), 2);
  EXPECT_TRUE(pinWrites().empty()) << "the blue channel was cleared by the first preset";
}

}  // namespace

}  // namespace tovrin
