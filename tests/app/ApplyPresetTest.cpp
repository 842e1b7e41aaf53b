// Applying a preset: the stored index, the four LED channels and the messages sent.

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

namespace tovrin {

namespace {

const char* const kRecordConfig = R"({
  "record": { "modes": [
    { "name": "blink",
      "leds": [ { "id": "redpower", "pattern": "10", "interval": 100 } ],
      "messages": [ { "msg_id": 2, "type": "video_resolution", "param": "1080" },
                    { "msg_id": 2, "type": "low_light", "param": "on" } ] },
    { "name": "quiet" },
    { "leds": [ { "id": "wifi", "pattern": "1", "interval": 100 },
                { "id": "wifi", "pattern": "0", "interval": 100 } ] }
  ] }
})";

Json::Value message(const char* type, const char* param, int token) {
  Json::Value sent;
  sent["msg_id"] = 2;
  sent["type"] = type;
  sent["param"] = param;
  if (token != -1) sent["token"] = token;
  return sent;
}

struct Controller {
  Controller() {
    program.testOnlyPresets().testOnlyUseConfig(configFrom(kRecordConfig));
    program.testOnlyPresets().setMode("record");
    program.testOnlyCamera().attach(line.programEnd());
    clearPinWrites();
  }
  ~Controller() { program.testOnlyCamera().testOnlyDetach(); }  // the line closes its own ends

  LoopbackLine line;
  ModeController program;
};

TEST(ApplyPreset, ApplyingTheSamePresetAgainRestartsItsPatternsAndSendsAgain) {
  Controller c;
  c.program.testOnlyCamera().useToken(7);
  setFakeElapsedMs(1000);
  c.program.applyPreset(0);
  tickLedsEachMs(c.program, 1000, 1149);
  setFakeElapsedMs(1150);
  c.program.applyPreset(0);
  tickLedsEachMs(c.program, 1150, 1260);

  EXPECT_EQ(pinWrites(),
            (std::vector<PinWrite>{{54, 1, 1000}, {54, 0, 1100}, {54, 1, 1150}, {54, 0, 1250}}));
  EXPECT_EQ(c.line.takeMessages(),
            (std::vector<Json::Value>{
                message("video_resolution", "1080", 7), message("low_light", "on", 7),
                message("video_resolution", "1080", 7), message("low_light", "on", 7)}));
  EXPECT_EQ(c.program.testOnlyPresets().chosenIndex("record"), 0);
}

TEST(ApplyPreset, WithoutATokenTheLedsPlayAndNoMessageGoesOut) {
  Controller c;
  Json::Value config = c.program.testOnlyPresets().testOnlyConfiguration();
  config["record"]["modes"][0]["messages"].append(
      configFrom(R"({ "msg_id": 2, "token": 3, "type": "own_token", "param": "x" })"));
  c.program.testOnlyPresets().testOnlyUseConfig(config);
  LogCapture capture;
  setFakeElapsedMs(1000);
  c.program.applyPreset(0);
  tickLedsEachMs(c.program, 1000, 1149);
  EXPECT_EQ(linesOf(capture.text()), std::vector<std::string>{"Switching record to: blink"});
  EXPECT_EQ(pinWrites(), (std::vector<PinWrite>{{54, 1, 1000}, {54, 0, 1100}}));
  EXPECT_TRUE(c.line.takeMessages().empty());
  EXPECT_EQ(c.program.testOnlyPresets().chosenIndex("record"), 0);
}

TEST(ApplyPreset, MessagesPassedOverAreLoggedInTheirPlaceAmongThoseSent) {
  Controller c;
  c.program.testOnlyCamera().useToken(7);
  Json::Value config = configFrom(R"({ "record": { "modes": [ { "messages": [
    5, { "msg_id": 2, "type": "first" }, null, { "msg_id": 2, "type": "second" },
    { "msg_id": 2, "type": "third" }, {}, 7 ] } ] } })");
  config["record"]["modes"][0]["messages"][5]["param"] = "caf\xe9";
  c.program.testOnlyPresets().testOnlyUseConfig(config);
  LogCapture capture;
  c.program.applyPreset(0);
  std::vector<std::string> lines;
  const std::string sending = "SENDING MESSAGE: ";
  for (const std::string& line : linesOf(capture.text())) {
    lines.push_back(line.rfind(sending, 0) == 0
                        ? "sent " + configFrom(line.substr(sending.size()))["type"].asString()
                        : line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Message 0 of preset 0 of record is not an object, not sent", "sent first",
                       "Message 2 of preset 0 of record is not an object, not sent", "sent second",
                       "sent third",
                       "Message 5 of preset 0 of record is not sent: it holds text that is not "
                       "UTF-8, which would reach the camera altered",
                       "Message 6 of preset 0 of record is not an object, not sent"}));
  EXPECT_EQ(c.line.takeMessages().size(), 3u);
}

TEST(ApplyPreset, PresetWithNeitherLedsNorMessagesClearsAllChannelsAndSendsNothing) {
  Controller c;
  c.program.testOnlyPresets().testOnlyUseConfig(configFrom(R"({ "record": { "modes": [
    { "leds": [ { "id": "bluepower", "pattern": "10", "interval": 100 },
                { "id": "redpower",  "pattern": "01", "interval": 100 },
                { "id": "shutter",   "pattern": "10", "interval": 100 },
                { "id": "wifi",      "pattern": "01", "interval": 100 } ],
      "messages": [ { "msg_id": 3 } ] },
    { "name": "dark" } ] } })"));
  setFakeElapsedMs(1000);
  c.program.applyPreset(0);
  tickLedsEachMs(c.program, 1000, 1120);
  c.line.takeMessages();
  const std::vector<PinWrite> levelsBefore = pinWrites();
  ASSERT_EQ(levelsBefore.size(), 8u);

  LogCapture capture;
  c.program.applyPreset(1);
  EXPECT_EQ(linesOf(capture.text()), std::vector<std::string>{"Switching record to: dark"});
  tickLedsEachMs(c.program, 1121, 4000);

  EXPECT_EQ(pinWrites(), levelsBefore) << "cleared channels must stop and keep their levels";
  EXPECT_TRUE(c.line.takeMessages().empty());
  for (int led = 0; led < kStatusLedCount; ++led) {
    const LedChannel& channel = c.program.testOnlyLights().testOnlyChannel(led);
    EXPECT_TRUE(channel.testOnlyPattern().empty()) << "pin " << int(channel.testOnlyPin());
  }
}

TEST(ApplyPreset, LaterEntryForTheSameLedWinsAndANamelessPresetLogsNothing) {
  Controller c;
  LogCapture capture;
  setFakeElapsedMs(1000);
  c.program.applyPreset(2);
  EXPECT_EQ(capture.text(), "");
  tickLedsEachMs(c.program, 1000, 1300);
  // "0" on the wifi LED, which is on when low: level 1, once.
  EXPECT_EQ(pinWrites(), (std::vector<PinWrite>{{114, 1, 1000}}));
}

TEST(ApplyPreset, IndexMinusOneAppliesTheFirstPresetAndStoresZero) {
  Controller c;
  c.program.testOnlyCamera().useToken(7);
  LogCapture capture;
  c.program.applyPreset(-1);
  EXPECT_EQ(linesWithoutSends(capture.text()),
            std::vector<std::string>{"Switching record to: blink"});
  EXPECT_EQ(c.program.testOnlyPresets().chosenIndex("record"), 0);
  EXPECT_EQ(c.program.testOnlyPresets().chosenIndex("capture"), -1);
  EXPECT_EQ(c.line.takeMessages().size(), 2u);
}

TEST(ApplyPreset, IndexBeyondTheListChangesNothing) {
  Controller c;
  setFakeElapsedMs(1000);
  c.program.applyPreset(0);
  tickLedsEachMs(c.program, 1000, 1050);
  c.line.takeMessages();

  LogCapture capture;
  c.program.applyPreset(3);
  c.program.testOnlyPresets().setMode("capture");  // no section: no presets at all
  c.program.applyPreset(0);
  c.program.applyPreset(-1);
  c.program.testOnlyPresets().setMode("record");
  EXPECT_EQ(capture.text(), "");
  tickLedsEachMs(c.program, 1051, 1210);

  EXPECT_EQ(c.program.testOnlyPresets().chosenIndex("record"), 0);
  EXPECT_EQ(c.program.testOnlyPresets().chosenIndex("capture"), -1);
  EXPECT_EQ(pinWrites(), (std::vector<PinWrite>{{54, 1, 1000}, {54, 0, 1100}, {54, 1, 1200}}))
      << "the red pattern must play on undisturbed";
  EXPECT_TRUE(c.line.takeMessages().empty());
}

TEST(ApplyPreset, CaptureUsesItsOwnSlotAndEveryOtherNameTheRecordSlot) {
  Controller c;
  c.program.testOnlyPresets().testOnlyUseConfig(configFrom(R"({
    "capture": { "modes": [ { "name": "a" }, { "name": "b" } ] },
    "other":   { "modes": [ { "name": "x" }, { "name": "y" }, { "name": "z" } ] } })"));
  LogCapture capture;
  c.program.testOnlyPresets().setMode("capture");
  c.program.applyPreset(1);
  c.program.testOnlyPresets().setMode("other");
  c.program.applyPreset(2);
  EXPECT_EQ(linesOf(capture.text()),
            (std::vector<std::string>{"Switching capture to: b", "Switching other to: z"}));
  EXPECT_EQ(c.program.testOnlyPresets().chosenIndex("capture"), 1);
  EXPECT_EQ(c.program.testOnlyPresets().chosenIndex("record"), 2);
  EXPECT_EQ(c.program.testOnlyPresets().currentPresetIndex(), 2);
  c.program.testOnlyPresets().setMode("capture");
  EXPECT_EQ(c.program.testOnlyPresets().currentPresetIndex(), 1);
}

TEST(ApplyPreset, CountingAndApplyingAddNothingToTheConfiguration) {
  Controller c;
  const Json::Value before = c.program.testOnlyPresets().testOnlyConfiguration();
  for (const char* mode : {"record", "capture", "", "missing"}) {
    c.program.testOnlyPresets().setMode(mode);
    c.program.testOnlyPresets().presetCount();
    c.program.applyPreset(0);
    c.program.applyPreset(2);
  }
  EXPECT_EQ(c.program.testOnlyPresets().testOnlyConfiguration(), before);
}

}  // namespace

}  // namespace tovrin
