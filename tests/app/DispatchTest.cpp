// What each message from the camera does to the session: log lines, token, mode
// name, click window, and what is sent in reply.

#include <gtest/gtest.h>
#include <json/writer.h>

#include <string>

#include "tests/support/ConnectedController.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ParseOrFail.h"

namespace tovrin {

namespace {

constexpr uint32_t kNow = 1000;

std::string handleLine(const Json::Value& message) {
  Json::StyledWriter writer;
  return "handleMessage: " + writer.write(message) + "\n";
}

// What the controller holds of the camera link: its token and the camera's mode.
struct LinkState {
  int token;
  const char* mode;  // not std::string: GCC 12 at -O3 falsely warns it may be uninitialized
};

struct DispatchCase {
  const char* name;
  LinkState before;
  std::string message;
  std::string log;  // what follows the "handleMessage: " line
  LinkState after;
  std::string wire;             // what is sent to the camera
  uint32_t clickStartMs;        // after the message
  uint32_t lastTokenRequestMs;  // after the message; 0 before it
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

// The first setback keeps the 5 s wait.
const std::string kEndedWait = "Next token request in 5 s: the camera ended the session\n";
const std::string kRefusedWait = "Next token request in 5 s: the camera refused a session\n";
const std::string kInvalidWait = "Next token request in 5 s: the camera refused the token\n";

const std::string kQueryFor42 = R"({   "msg_id" : 1,   "token" : 42,   "type" : "system_mode"})";

// One row per case, laid out by hand.
// clang-format off
const DispatchCase kCases[] = {
    // Token replies.
    {"TokenGranted", {-1, ""}, R"({"msg_id":257,"rval":0,"param":42})",
     "TOKEN RESPONSE\n GOT A TOKEN!!! 42\nSENDING MESSAGE: " + kQueryFor42 + "\n", {42, ""},
     kQueryFor42, 0, 0},
    {"TokenGrantedWithoutRval", {-1, ""}, R"({"msg_id":257,"param":42})",
     "TOKEN RESPONSE\n GOT A TOKEN!!! 42\nSENDING MESSAGE: " + kQueryFor42 + "\n", {42, ""},
     kQueryFor42, 0, 0},
    {"TokenGrantedWithoutParamIsZero", {-1, ""}, R"({"msg_id":257,"rval":0})",
     "TOKEN RESPONSE\n GOT A TOKEN!!! 0\nSENDING MESSAGE: "
     R"({   "msg_id" : 1,   "token" : 0,   "type" : "system_mode"})"
     "\n",
     {0, ""}, R"({   "msg_id" : 1,   "token" : 0,   "type" : "system_mode"})", 0, 0},
    {"TokenAsWholeDouble", {-1, ""}, R"({"msg_id":257.0,"rval":0.0,"param":42.0})",
     "TOKEN RESPONSE\n GOT A TOKEN!!! 42\nSENDING MESSAGE: " + kQueryFor42 + "\n", {42, ""},
     kQueryFor42, 0, 0},
    {"TokenRefusedSessionTaken", {-1, ""}, R"({"msg_id":257,"rval":-3,"param":42})",
     "TOKEN RESPONSE\n" + kRefusedWait, {-1, ""}, "", 0, kNow},
    {"TokenRefusedWhileASessionIsHeldKeepsIt", {42, "record"},
     R"({"msg_id":257,"rval":-3})", "TOKEN RESPONSE\n", {42, "record"}, "", 0, 0},
    {"TokenRefusedOtherwiseIsNoSetback", {-1, ""}, R"({"msg_id":257,"rval":-9})",
     "TOKEN RESPONSE\n", {-1, ""}, "", 0, 0},
    {"TokenRequestAnsweredTokenInvalid", {-1, ""}, R"({"msg_id":257,"rval":-4,"param":42})",
     "TOKEN RESPONSE\nTOKEN INVALID\n" + kInvalidWait, {-1, ""}, "", 0, kNow},
    // A token written as digits is that number; any other text is none.
    {"TokenAsDigits", {-1, ""}, R"({"msg_id":257,"rval":0,"param":"42"})",
     "TOKEN RESPONSE\nThe camera wrote the token as text: \"42\", taken as 42\n"
     " GOT A TOKEN!!! 42\nSENDING MESSAGE: " + kQueryFor42 + "\n", {42, ""}, kQueryFor42, 0, 0},
    {"TokenAsDigitsWithLeadingZeros", {-1, ""}, R"({"msg_id":257,"rval":0,"param":"0042"})",
     "TOKEN RESPONSE\nThe camera wrote the token as text: \"0042\", taken as 42\n"
     " GOT A TOKEN!!! 42\nSENDING MESSAGE: " + kQueryFor42 + "\n", {42, ""}, kQueryFor42, 0, 0},
    {"TokenAsNegativeText", {-1, ""}, R"({"msg_id":257,"rval":0,"param":"-42"})",
     "TOKEN RESPONSE\n", {-1, ""}, "", 0, 0},
    {"TokenAsSignedText", {-1, ""}, R"({"msg_id":257,"rval":0,"param":"+42"})",
     "TOKEN RESPONSE\n", {-1, ""}, "", 0, 0},
    {"TokenAsDecimalText", {-1, ""}, R"({"msg_id":257,"rval":0,"param":"4.2"})",
     "TOKEN RESPONSE\n", {-1, ""}, "", 0, 0},
    {"TokenAsSpacedText", {-1, ""}, R"({"msg_id":257,"rval":0,"param":" 42"})",
     "TOKEN RESPONSE\n", {-1, ""}, "", 0, 0},
    {"TokenAsEmptyText", {-1, ""}, R"({"msg_id":257,"rval":0,"param":""})",
     "TOKEN RESPONSE\n", {-1, ""}, "", 0, 0},
    {"TokenAsTextBeyondInt", {-1, ""}, R"({"msg_id":257,"rval":0,"param":"2147483648"})",
     "TOKEN RESPONSE\n", {-1, ""}, "", 0, 0},
    {"TokenAsLongText", {-1, ""}, R"({"msg_id":257,"rval":0,"param":"000000000042"})",
     "TOKEN RESPONSE\n", {-1, ""}, "", 0, 0},
    {"TokenTooBig", {-1, ""}, R"({"msg_id":257,"rval":0,"param":1e300})", "TOKEN RESPONSE\n",
     {-1, ""}, "", 0, 0},
    {"TokenAsObject", {-1, ""}, R"({"msg_id":257,"rval":0,"param":{}})", "TOKEN RESPONSE\n",
     {-1, ""}, "", 0, 0},
    {"TokenBeyondInt", {-1, ""}, R"({"msg_id":257,"rval":0,"param":3000000000})",
     "TOKEN RESPONSE\n", {-1, ""}, "", 0, 0},
    {"RvalAsStringIsFailure", {-1, ""}, R"({"msg_id":257,"rval":"0","param":42})",
     "TOKEN RESPONSE\n", {-1, ""}, "", 0, 0},
    {"RvalAsArrayIsFailure", {-1, ""}, R"({"msg_id":257,"rval":[0],"param":42})",
     "TOKEN RESPONSE\n", {-1, ""}, "", 0, 0},

    // System-mode replies. With no configuration the first one's preset shows
    // nothing.
    {"FirstSystemMode", {42, ""}, R"({"msg_id":1,"rval":0,"type":"system_mode","param":"record"})",
     "", {42, "record"}, "", 0, 0},
    {"LaterSystemMode", {42, "capture"},
     R"({"msg_id":1,"rval":0,"type":"system_mode","param":"video"})", "", {42, "video"}, "", 0, 0},
    {"SystemModeAsNumberReadsAsText", {42, "capture"},
     R"({"msg_id":1,"type":"system_mode","param":5})", "", {42, "5"}, "", 0, 0},
    {"SystemModeFailed", {42, "capture"},
     R"({"msg_id":1,"rval":1,"type":"system_mode","param":"video"})", "", {42, "capture"}, "", 0,
     0},
    {"OtherSetting", {42, "capture"}, R"({"msg_id":1,"rval":0,"type":"battery","param":"video"})",
     "", {42, "capture"}, "", 0, 0},
    {"SystemModeParamAsArray", {42, "capture"},
     R"({"msg_id":1,"rval":0,"type":"system_mode","param":["video"]})", "", {42, "capture"}, "",
     0, 0},
    {"SettingTypeAsObject", {42, "capture"},
     R"({"msg_id":1,"rval":0,"type":{"a":1},"param":"video"})", "", {42, "capture"}, "", 0, 0},
    {"SystemModeRvalAsString", {42, "capture"},
     R"({"msg_id":1,"rval":"0","type":"system_mode","param":"video"})", "", {42, "capture"}, "",
     0, 0},

    // Mode switches open a click window, with or without a token.
    {"SwitchToCapture", {42, "record"}, R"({"msg_id":7,"type":"switch_to_cap_mode"})", "",
     {42, "capture"}, "", kNow, 0},
    {"SwitchToRecord", {-1, ""}, R"({"msg_id":7,"type":"switch_to_rec_mode"})", "",
     {-1, "record"}, "", kNow, 0},
    {"OtherNotification", {42, "record"}, R"({"msg_id":7,"type":"battery_low"})", "",
     {42, "record"}, "", 0, 0},
    {"NotificationTypeAsArray", {42, "record"}, R"({"msg_id":7,"type":["switch_to_cap_mode"]})",
     "", {42, "record"}, "", 0, 0},

    {"ClientDisconnected", {42, "record"}, R"({"msg_id":1793})",
     "CLIENT DISCONNECTED\n" + kEndedWait, {-1, ""}, "", 0, kNow},

    // A token no longer valid ends the session, whatever was refused.
    {"CommandAnsweredTokenInvalid", {42, "record"}, R"({"msg_id":2,"rval":-4,"type":"osd_enable"})",
     "TOKEN INVALID\n" + kInvalidWait, {-1, ""}, "", 0, kNow},
    {"SystemModeAnsweredTokenInvalid", {42, "capture"},
     R"({"msg_id":1,"rval":-4,"type":"system_mode","param":"record"})", "TOKEN INVALID\n" + kInvalidWait,
     {-1, ""}, "", 0, kNow},
    {"CommandAnsweredTokenInvalidAsWholeDouble", {42, "record"}, R"({"msg_id":9,"rval":-4.0})",
     "TOKEN INVALID\n" + kInvalidWait, {-1, ""}, "", 0, kNow},
    {"OtherRefusalKeepsTheSession", {42, "record"}, R"({"msg_id":2,"rval":-13})",
     "MSG 2 not handled\n", {42, "record"}, "", 0, 0},
    {"TokenInvalidAsStringIsNoRefusal", {42, "record"}, R"({"msg_id":2,"rval":"-4"})",
     "MSG 2 not handled\n", {42, "record"}, "", 0, 0},

    {"UnknownId", {42, "record"}, R"({"msg_id":3,"rval":0})", "MSG 3 not handled\n",
     {42, "record"}, "", 0, 0},
    {"NegativeId", {42, "record"}, R"({"msg_id":-1})", "MSG -1 not handled\n", {42, "record"}, "",
     0, 0},

    // Messages that carry nothing the program can act on are only logged.
    {"NoMsgId", {42, "record"}, R"({"rval":0,"param":"x"})", "", {42, "record"}, "", 0, 0},
    {"MsgIdAsString", {-1, ""}, R"({"msg_id":"257","param":42})", "", {-1, ""}, "", 0, 0},
    {"MsgIdTooBig", {-1, ""}, R"({"msg_id":1e300,"param":42})", "", {-1, ""}, "", 0, 0},
    {"MsgIdBeyondInt", {-1, ""}, R"({"msg_id":4294967553,"param":42})", "", {-1, ""}, "", 0, 0},
    {"MsgIdAsObject", {-1, ""}, R"({"msg_id":{},"param":42})", "", {-1, ""}, "", 0, 0},
    {"TopLevelArray", {42, "record"}, "[1,2]", "", {42, "record"}, "", 0, 0},
    {"TopLevelNumber", {42, "record"}, "42", "", {42, "record"}, "", 0, 0},
    {"TopLevelString", {42, "record"}, R"("x")", "", {42, "record"}, "", 0, 0},
    {"TopLevelNull", {42, "record"}, "null", "", {42, "record"}, "", 0, 0},
};
// clang-format on

class Dispatch : public testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, LogsActsAndKeepsTheSession) {
  const DispatchCase& c = GetParam();
  ConnectedController link;
  ASSERT_TRUE(link.connected());
  ModeController& controller = link.controller;
  controller.testOnlyCamera().useToken(c.before.token);
  controller.testOnlyPresets().setMode(c.before.mode);
  setFakeElapsedMs(kNow);
  const Json::Value message = parseOrFail(c.message);

  LogCapture capture;
  EXPECT_NO_THROW(controller.handleMessage(message));
  const std::string log = capture.text();

  EXPECT_EQ(log, handleLine(message) + c.log);
  EXPECT_EQ(controller.testOnlyCamera().token(), c.after.token);
  EXPECT_EQ(controller.testOnlyPresets().mode(), c.after.mode);
  EXPECT_EQ(readUntilQuiet(link.camera, 20), c.wire);
  EXPECT_EQ(controller.testOnlyClicks().testOnlyOpenedAtMs(), c.clickStartMs);
  EXPECT_EQ(controller.testOnlyCamera().testOnlyLastTokenRequestMs(), c.lastTokenRequestMs);
}

INSTANTIATE_TEST_SUITE_P(Messages, Dispatch, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DispatchCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(DispatchLog, AJsonLineIsTheStyledFormFollowedByAnEmptyLine) {
  ModeController controller;
  LogCapture capture;
  controller.handleMessage(parseOrFail(R"({"msg_id":1793,"param":[1,"a"]})"));
  EXPECT_EQ(capture.text(),
            "handleMessage: {\n"
            "   \"msg_id\" : 1793,\n"
            "   \"param\" : [ 1, \"a\" ]\n"
            "}\n"
            "\n"
            "CLIENT DISCONNECTED\n" +
                kEndedWait);
}

// Two presets for "capture", one for "record"; each names itself when applied.
const char* const kConfig = R"({
  "capture": {"modes": [
    {"name": "photo", "messages": [{"msg_id": 2, "type": "photo_size", "param": "12M"}]},
    {"name": "burst"}]},
  "record": {"modes": [{"name": "video"}]},
  "": {"modes": [{"name": "nameless", "messages": [{"msg_id": 2, "type": "x", "param": "y"}]}]}
})";

class DispatchWithPresets : public testing::Test {
 protected:
  std::string handle(const std::string& text) {
    LogCapture capture;
    link.controller.handleMessage(parseOrFail(text));
    const std::string log = capture.text();
    const std::string prefix = handleLine(parseOrFail(text));
    EXPECT_EQ(log.compare(0, prefix.size(), prefix), 0) << log;
    return log.substr(std::min(prefix.size(), log.size()));
  }

  void SetUp() override {
    ASSERT_TRUE(link.connected());
    link.controller.testOnlyPresets().testOnlyUseConfig(parseOrFail(kConfig));
    setFakeElapsedMs(kNow);
  }

  ConnectedController link;
};

TEST_F(DispatchWithPresets, OnlyTheFirstSystemModeOfASessionAppliesAPreset) {
  link.controller.testOnlyCamera().useToken(5);
  const std::string sent =
      R"({   "msg_id" : 2,   "param" : "12M",   "token" : 5,   "type" : "photo_size"})";

  EXPECT_EQ(handle(R"({"msg_id":1,"rval":0,"type":"system_mode","param":"capture"})"),
            "Switching capture to: photo\nSENDING MESSAGE: " + sent + "\n");
  EXPECT_EQ(readUntilQuiet(link.camera, 20), sent);

  EXPECT_EQ(handle(R"({"msg_id":1,"rval":0,"type":"system_mode","param":"record"})"), "");
  EXPECT_EQ(link.controller.testOnlyPresets().mode(), "record");

  // A new session applies the preset again.
  handle(R"({"msg_id":1793})");
  link.controller.testOnlyCamera().useToken(6);
  EXPECT_EQ(handle(R"({"msg_id":1,"rval":0,"type":"system_mode","param":"record"})"),
            "Switching record to: video\n");
}

TEST_F(DispatchWithPresets, AModeSwitchSetsTheModeBeforeTheClickActsOnIt) {
  link.controller.testOnlyCamera().useToken(5);
  link.controller.testOnlyPresets().setMode("record");
  link.controller.testOnlyClicks().switchAt(kNow -
                                            100);  // a switch just before: this is a double click

  EXPECT_EQ(handle(R"({"msg_id":7,"type":"switch_to_cap_mode"})"),
            "Switching capture to: photo\nSENDING MESSAGE: "
            R"({   "msg_id" : 2,   "param" : "12M",   "token" : 5,   "type" : "photo_size"})"
            "\n");
  EXPECT_EQ(link.controller.testOnlyPresets().chosenIndex("capture"), 0);
  EXPECT_EQ(link.controller.testOnlyPresets().chosenIndex("record"), -1);
}

// Between two sessions a switch still clicks and plays its LEDs, but sends
// nothing; the next session's first system-mode reply applies the preset with
// the new token, though the mode was known already.
TEST_F(DispatchWithPresets, ASwitchBetweenSessionsSendsNothingAndTheNextSessionAppliesIt) {
  const struct {
    const char* ending;
    std::string logged;
  } endings[] = {
      {R"({"msg_id":1793})", "CLIENT DISCONNECTED\n" + kEndedWait},
      {R"({"msg_id":2,"rval":-4})", "TOKEN INVALID\n" + kInvalidWait},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.ending);
    link.controller.testOnlyCamera().useToken(5);
    link.controller.testOnlyPresets().setMode("record");
    EXPECT_EQ(handle(ending.ending), ending.logged);
    handle(R"({"msg_id":7,"type":"switch_to_cap_mode"})");

    setFakeElapsedMs(kNow + 500);
    LogCapture capture;
    link.controller.checkSingleClick();
    EXPECT_EQ(capture.text(), "single click!\nSwitching capture to: photo\n");
    EXPECT_EQ(readUntilQuiet(link.camera, 20), "");

    const std::string query = R"({   "msg_id" : 1,   "token" : 6,   "type" : "system_mode"})";
    EXPECT_EQ(handle(R"({"msg_id":257,"rval":0,"param":6})"),
              "TOKEN RESPONSE\n GOT A TOKEN!!! 6\nSENDING MESSAGE: " + query + "\n");
    EXPECT_EQ(readUntilQuiet(link.camera, 20), query);
    const std::string sent =
        R"({   "msg_id" : 2,   "param" : "12M",   "token" : 6,   "type" : "photo_size"})";
    EXPECT_EQ(handle(R"({"msg_id":1,"rval":0,"type":"system_mode","param":"capture"})"),
              "Switching capture to: photo\nSENDING MESSAGE: " + sent + "\n");
    EXPECT_EQ(readUntilQuiet(link.camera, 20), sent);
    // Only the first reply of the session applies it.
    EXPECT_EQ(handle(R"({"msg_id":1,"rval":0,"type":"system_mode","param":"capture"})"), "");
    setFakeElapsedMs(kNow);
  }
}

// A disconnect inside the click window leaves no mode: the check applies
// nothing, not even a section named "", and record's preset stays chosen.
TEST_F(DispatchWithPresets, ASingleClickWithNoModeKnownAppliesNothing) {
  link.controller.testOnlyCamera().useToken(5);
  link.controller.testOnlyPresets().setMode("capture");
  link.controller.testOnlyPresets().chosenIndex("record") = 0;
  handle(R"({"msg_id":7,"type":"switch_to_rec_mode"})");
  setFakeElapsedMs(kNow + 200);
  handle(R"({"msg_id":1793})");

  setFakeElapsedMs(kNow + 500);
  LogCapture capture;
  link.controller.checkSingleClick();
  EXPECT_EQ(capture.text(), "single click!\n");
  EXPECT_EQ(link.controller.testOnlyClicks().testOnlyOpenedAtMs(), 0u);
  EXPECT_EQ(link.controller.testOnlyPresets().chosenIndex("record"), 0);
  EXPECT_EQ(readUntilQuiet(link.camera, 20), "");
}

}  // namespace

}  // namespace tovrin
