// A session with the sample configuration: token, system mode, the first preset,
// then single and double switches of the mode switch as the camera reports them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Handshake.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"

namespace tovrin {

namespace {

const char* const kSwitchToCapture = R"({ "msg_id": 7, "type": "switch_to_cap_mode" })";
const char* const kSwitchToRecord = R"({ "msg_id": 7, "type": "switch_to_rec_mode" })";

// A preset message of the sample configuration as it goes out with the token.
std::string presetMessage(const std::string& type, const std::string& param, int token) {
  return R"({   "msg_id" : 2,   "param" : ")" + param + R"(",   "token" : )" +
         std::to_string(token) + R"(,   "type" : ")" + type + R"("})";
}

struct FirstReplyCase {
  const char* mode;
  const char* switchingLine;
  const char* type;
  const char* param;
};

class FirstSystemModeReply : public ::testing::TestWithParam<FirstReplyCase> {};

TEST_P(FirstSystemModeReply, AppliesTheFirstPresetOfTheReportedMode) {
  REQUIRE_PRIVATE_WORLD();
  const FirstReplyCase& c = GetParam();
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(sampleConfig())
                  .simulator("wait 400\nclose\n", {"--mode", c.mode, "--token", "7"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  // What the camera saw, in order: the token request first, then the query and
  // the preset's message, both carrying the granted token.
  const std::vector<std::string> received = textsOf(entriesOfKind(session.timeline(), "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 7, opening)) << describeRun(session);
  const std::string preset = presetMessage(c.type, c.param, opening.token);
  EXPECT_EQ(afterHandshake(received, opening), std::vector<std::string>{preset})
      << describeRun(session);

  // The program's own account of the same steps, line for line.
  const std::string token = std::to_string(opening.token);
  std::vector<std::string> expected = {"SENDING MESSAGE: " + std::string(kTokenRequestWire)};
  for (const std::string& line :
       handleMessageLines(R"({"msg_id":257,"rval":0,"param":)" + token + "}")) {
    expected.push_back(line);
  }
  expected.push_back("TOKEN RESPONSE");
  expected.push_back(" GOT A TOKEN!!! " + token);
  expected.push_back("SENDING MESSAGE: " + systemModeQueryWire(opening.token));
  for (const std::string& line :
       handleMessageLines(std::string(R"({"msg_id":1,"rval":0,"type":"system_mode","param":")") +
                          c.mode + "\"}")) {
    expected.push_back(line);
  }
  expected.push_back(c.switchingLine);
  expected.push_back("SENDING MESSAGE: " + preset);
  const std::vector<std::string> lines = session.program.lines();
  EXPECT_TRUE(containsInOrder(lines, expected)) << describeRun(session);
  EXPECT_EQ(countOf(lines, c.switchingLine), 1) << describeRun(session);
}

INSTANTIATE_TEST_SUITE_P(Modes, FirstSystemModeReply,
                         ::testing::Values(FirstReplyCase{"capture", "Switching capture to: photo",
                                                          "photo_size", "16M (4608x3456 4:3)"},
                                           FirstReplyCase{"record", "Switching record to: video",
                                                          "video_resolution",
                                                          "1920x1080 30P 16:9"}),
                         [](const ::testing::TestParamInfo<FirstReplyCase>& info) {
                           return std::string(info.param.mode);
                         });

// Record starts on "video". A lone switch to capture applies "photo" 500 ms
// later; a lone switch back re-applies "video"; then three double switches in
// record step to "slow motion", "night" and, wrapping, "video", each at once.
const char* const kSwitchingScript = R"(# record mode, "video" applied by the first reply
wait 400
switch capture
wait 900
switch record
wait 900
double
wait 700
double
wait 700
double
wait 700
close
)";

TEST(Session, SingleSwitchesReapplyAndDoubleSwitchesStepAndWrap) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(sampleConfig())
                  .simulator(kSwitchingScript, {"--mode", "record", "--token", "41"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(15000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  const std::vector<std::string> lines = session.program.lines();
  EXPECT_EQ(linesStartingWith(lines, {"Switching ", "single click!"}),
            (std::vector<std::string>{
                "Switching record to: video",
                "single click!",
                "Switching capture to: photo",
                "single click!",
                "Switching record to: video",
                "Switching record to: slow motion",
                "Switching record to: night",
                "Switching record to: video",
            }))
      << describeRun(session);

  const std::vector<TimelineEntry> timeline = session.timeline();
  const std::vector<std::string> received = textsOf(entriesOfKind(timeline, "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 41, opening)) << describeRun(session);
  const std::string video = presetMessage("video_resolution", "1920x1080 30P 16:9", opening.token);
  const std::string photo = presetMessage("photo_size", "16M (4608x3456 4:3)", opening.token);
  const std::string slowMotion =
      presetMessage("video_resolution", "1280x720 120P 16:9", opening.token);
  const std::string lowLight = presetMessage("auto_low_light", "on", opening.token);
  EXPECT_EQ(afterHandshake(received, opening),
            (std::vector<std::string>{video, photo, video, slowMotion, video, lowLight, video}))
      << describeRun(session);

  // A single click fires on the first pass at or after 500 ms of the program's
  // millisecond clock. Each of its readings may be up to 1 ms off (the
  // microsecond difference is truncated toward zero), so the two readings of a
  // window may span as little as 498 ms of real time.
  const int slack = timingSlackMs();
  const int firstSwitch = firstTimeOf(timeline, "send", kSwitchToCapture);
  ASSERT_GE(firstSwitch, 0) << describeRun(session);
  const int photoAt = firstTimeOf(timeline, "recv", photo, firstSwitch);
  EXPECT_GE(photoAt - firstSwitch, 498) << describeRun(session);
  EXPECT_LE(photoAt - firstSwitch, 500 + slack) << describeRun(session);

  const int secondSwitch = firstTimeOf(timeline, "send", kSwitchToRecord, firstSwitch);
  const int videoAgainAt = firstTimeOf(timeline, "recv", video, secondSwitch);
  EXPECT_GE(videoAgainAt - secondSwitch, 498) << describeRun(session);
  EXPECT_LE(videoAgainAt - secondSwitch, 500 + slack) << describeRun(session);

  // A double switch steps as soon as its second half arrives.
  const int doubleFirstHalf = firstTimeOf(timeline, "send", kSwitchToCapture, videoAgainAt);
  const int doubleSecondHalf = firstTimeOf(timeline, "send", kSwitchToRecord, doubleFirstHalf);
  const int slowMotionAt = firstTimeOf(timeline, "recv", slowMotion, doubleSecondHalf);
  ASSERT_GE(doubleFirstHalf, 0) << describeRun(session);
  ASSERT_GE(doubleSecondHalf, 0) << describeRun(session);
  ASSERT_GE(slowMotionAt, 0) << describeRun(session);
  EXPECT_LE(slowMotionAt - doubleSecondHalf, slack) << describeRun(session);
}

}  // namespace

}  // namespace tovrin
