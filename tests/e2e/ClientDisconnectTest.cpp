// The camera ending the client session ("client disconnected", msg_id 1793, or
// a command answered -4): the program asks for a new token only after more than
// 5 s, then for the system mode again, and applies the current preset again. In
// between it sends nothing; a camera that refuses the session is asked again
// after 5 s, then after a wait that doubles with each refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/Handshake.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"

namespace tovrin {

namespace {

std::string presetMessage(const std::string& type, const std::string& param, int token) {
  return R"({   "msg_id" : 2,   "param" : ")" + param + R"(",   "token" : )" +
         std::to_string(token) + R"(,   "type" : ")" + type + R"("})";
}

// The times at which the camera received token requests.
std::vector<int> tokenRequestTimes(const std::vector<TimelineEntry>& timeline) {
  std::vector<int> times;
  for (const TimelineEntry& entry : entriesOfKind(timeline, "recv")) {
    if (entry.text == kTokenRequestWire) times.push_back(entry.ms);
  }
  return times;
}

// Two ways the camera ends the session: what its script plays 300 ms in, what
// it sends then, and the line the program logs for it.
struct SessionEndCase {
  const char* name;
  const char* scriptLine;
  const char* sent;
  const char* logged;
};

class SessionEnd : public ::testing::TestWithParam<SessionEndCase> {};

TEST_P(SessionEnd, NewTokenAfterFiveSecondsThenTheSamePresetAgain) {
  REQUIRE_PRIVATE_WORLD();
  const SessionEndCase& c = GetParam();
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(sampleConfig())
                  .simulator(std::string("wait 300\n") + c.scriptLine + "\nwait 5700\nclose\n",
                             {"--mode", "record", "--token", "1"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(15000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  const std::vector<TimelineEntry> timeline = session.timeline();
  const std::vector<std::string> received = textsOf(entriesOfKind(timeline, "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 1, opening)) << describeRun(session);
  const int secondToken = opening.token + 1;
  EXPECT_EQ(afterHandshake(received, opening),
            (std::vector<std::string>{
                presetMessage("video_resolution", "1920x1080 30P 16:9", opening.token),
                kTokenRequestWire, systemModeQueryWire(secondToken),
                presetMessage("video_resolution", "1920x1080 30P 16:9", secondToken)}))
      << describeRun(session);

  const std::vector<std::string> lines = session.program.lines();
  EXPECT_TRUE(containsInOrder(
      lines, {"Switching record to: video", c.logged,
              " GOT A TOKEN!!! " + std::to_string(secondToken), "Switching record to: video"}))
      << describeRun(session);
  EXPECT_EQ(countOf(lines, c.logged), 1) << describeRun(session);

  // More than 5000 ms of the program's clock pass between the end and the new
  // request. Its readings may each be up to 1 ms off (the microsecond difference
  // is truncated toward zero), so the simulator sees at least 4999.
  const int endedAt = firstTimeOf(timeline, "send", c.sent);
  ASSERT_GE(endedAt, 0) << describeRun(session);
  const int askedAgainAt = firstTimeOf(timeline, "recv", kTokenRequestWire, endedAt);
  ASSERT_GE(askedAgainAt, 0) << describeRun(session);
  EXPECT_GE(askedAgainAt - endedAt, 4999) << describeRun(session);
  EXPECT_LE(askedAgainAt - endedAt, 5001 + timingSlackMs()) << describeRun(session);
}

INSTANTIATE_TEST_SUITE_P(
    EndedBy, SessionEnd,
    ::testing::Values(SessionEndCase{"ClientDisconnected", "disconnect", R"({ "msg_id": 1793 })",
                                     "CLIENT DISCONNECTED"},
                      SessionEndCase{"TokenInvalid", R"(send {"rval":-4,"msg_id":2})",
                                     R"({"rval":-4,"msg_id":2})", "TOKEN INVALID"}),
    [](const ::testing::TestParamInfo<SessionEndCase>& info) {
      return std::string(info.param.name);
    });

struct GapCase {
  const char* name;
  const char* gap;      // script lines played 200 ms after the disconnect
  const char* applied;  // the preset the switch chose
  const char* type;     // and its message
  const char* param;
};

class SwitchBetweenSessions : public ::testing::TestWithParam<GapCase> {};

// A switch in the 5 s without a session plays the chosen preset's LEDs but sends
// nothing; the next session's system-mode reply applies that preset with the
// new token, though the switch had already told the program the mode.
TEST_P(SwitchBetweenSessions, SendsNothingAndTheNextSessionAppliesTheChosenPreset) {
  REQUIRE_PRIVATE_WORLD();
  const GapCase& c = GetParam();
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(sampleConfig())
                  .simulator(std::string("wait 300\ndisconnect\nwait 200\n") + c.gap +
                                 "\nwait 5800\nclose\n",
                             {"--mode", "record", "--token", "1"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(15000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  const std::vector<std::string> received = textsOf(entriesOfKind(session.timeline(), "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 1, opening)) << describeRun(session);
  const int secondToken = opening.token + 1;
  EXPECT_EQ(
      afterHandshake(received, opening),
      (std::vector<std::string>{
          presetMessage("video_resolution", "1920x1080 30P 16:9", opening.token), kTokenRequestWire,
          systemModeQueryWire(secondToken), presetMessage(c.type, c.param, secondToken)}))
      << describeRun(session);

  const std::string applied = c.applied;
  const std::vector<std::string> lines = session.program.lines();
  EXPECT_TRUE(containsInOrder(lines, {"CLIENT DISCONNECTED", applied,
                                      " GOT A TOKEN!!! " + std::to_string(secondToken), applied}))
      << describeRun(session);
  EXPECT_EQ(countOf(lines, applied), 2) << describeRun(session);
}

INSTANTIATE_TEST_SUITE_P(
    Gap, SwitchBetweenSessions,
    ::testing::Values(GapCase{"SingleSwitch", "switch capture", "Switching capture to: photo",
                              "photo_size", "16M (4608x3456 4:3)"},
                      GapCase{"DoubleSwitch", "double", "Switching record to: slow motion",
                              "video_resolution", "1280x720 120P 16:9"}),
    [](const ::testing::TestParamInfo<GapCase>& info) { return std::string(info.param.name); });

// While another client holds the session, each token request is refused (-3);
// the program asks again 5 s after the first refusal, 10 s after the second,
// and, once granted, applies the preset. The other client's session had token 1.
TEST(SessionRefused, EachRefusalDoublesTheWaitBeforeTheNextRequest) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(sampleConfig())
                  .simulator("client take\nwait 7000\nclient leave\nwait 10000\nclose\n",
                             {"--mode", "record", "--token", "1"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(30000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  const std::vector<TimelineEntry> timeline = session.timeline();
  const std::vector<int> asked = tokenRequestTimes(timeline);
  ASSERT_EQ(asked.size(), 3u) << describeRun(session);
  // Both ends are times the simulator read a request, and the first of a pair
  // may be read late by as much as the machine's scheduling delays it.
  const int waits[] = {5000, 10000};
  for (std::size_t i = 1; i < asked.size(); ++i) {
    EXPECT_GE(asked[i] - asked[i - 1], waits[i - 1] - timingSlackMs()) << describeRun(session);
    EXPECT_LE(asked[i] - asked[i - 1], waits[i - 1] + 1 + timingSlackMs()) << describeRun(session);
  }
  const std::vector<std::string> sent = textsOf(entriesOfKind(timeline, "send"));
  EXPECT_GE(std::count(sent.begin(), sent.end(), R"({ "rval": -3, "msg_id": 257 })"), 2)
      << describeRun(session);

  // Nothing but token requests until the grant; then the query and the preset.
  const std::vector<std::string> received = textsOf(entriesOfKind(timeline, "recv"));
  ASSERT_GE(received.size(), 2u) << describeRun(session);
  const std::vector<std::string> tail(received.end() - 2, received.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{systemModeQueryWire(2),
                                      presetMessage("video_resolution", "1920x1080 30P 16:9", 2)}))
      << describeRun(session);
  for (std::size_t i = 0; i + 2 < received.size(); ++i) {
    EXPECT_EQ(received[i], kTokenRequestWire) << describeRun(session);
  }
  const std::vector<std::string> lines = session.program.lines();
  EXPECT_TRUE(containsInOrder(
      lines, {"TOKEN RESPONSE", "Next token request in 5 s: the camera refused a session",
              "TOKEN RESPONSE", "Next token request in 10 s: the camera refused a session",
              " GOT A TOKEN!!! 2", "Switching record to: video"}))
      << describeRun(session);
}

// A switch just before a disconnect: the click's check fires with no mode known
// and applies nothing, not the section named "" the file has; the next session
// applies record's preset.
TEST(ClientDisconnect, ASwitchJustBeforeItAppliesNoNamelessSection) {
  REQUIRE_PRIVATE_WORLD();
  const std::string config = R"({
    "record": { "modes": [ { "name": "video",
      "messages": [ { "msg_id": 2, "type": "osd_enable", "param": "on" } ] } ] },
    "": { "modes": [ { "name": "nameless",
      "leds": [ { "id": "wifi", "pattern": "1", "interval": 100 } ],
      "messages": [ { "msg_id": 2, "type": "osd_enable", "param": "off" } ] } ] }
  })";
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(config)
                  .simulator("wait 300\nswitch record\nwait 200\ndisconnect\nwait 5800\nclose\n",
                             {"--mode", "capture", "--token", "1"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(15000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  const std::vector<std::string> lines = session.program.lines();
  EXPECT_TRUE(containsInOrder(lines, {"CLIENT DISCONNECTED", "single click!", " GOT A TOKEN!!! 2",
                                      "Switching record to: video"}))
      << describeRun(session);
  EXPECT_EQ(countOf(lines, "Switching  to: nameless"), 0) << describeRun(session);
  const std::vector<TimelineEntry> timeline = session.timeline();
  const std::vector<std::string> received = textsOf(entriesOfKind(timeline, "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 1, opening)) << describeRun(session);
  EXPECT_EQ(afterHandshake(received, opening),
            (std::vector<std::string>{kTokenRequestWire, systemModeQueryWire(opening.token + 1),
                                      presetMessage("osd_enable", "on", opening.token + 1)}))
      << describeRun(session);
}

}  // namespace

}  // namespace tovrin
