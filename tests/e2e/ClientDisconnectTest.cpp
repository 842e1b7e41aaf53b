// The camera ending the client session ("client disconnected", msg_id 1793): the
// program asks for a new token only after more than 5 s, then for the system
// mode again, and applies the same preset again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Handshake.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/RunWithSimulator.h"

namespace {

TEST(ClientDisconnect, NewTokenAfterFiveSecondsThenTheSamePresetAgain) {
  REQUIRE_PRIVATE_WORLD();
  RunWithSimulator session;
  ASSERT_TRUE(startRun(session, sampleConfig(), "wait 300\ndisconnect\nwait 5700\nclose\n",
                       {"--mode", "record", "--token", "1"}));
  ASSERT_TRUE(finishRun(session, scaledMs(15000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  const std::vector<TimelineEntry> timeline = session.timeline();
  const std::vector<std::string> received = textsOf(entriesOfKind(timeline, "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 1, opening)) << describeRun(session);
  const int secondToken = opening.token + 1;
  auto video = [](int token) {
    return R"({   "msg_id" : 2,   "param" : "1920x1080 30P 16:9",   "token" : )" +
           std::to_string(token) + R"(,   "type" : "video_resolution"})";
  };
  EXPECT_EQ(afterHandshake(received, opening),
            (std::vector<std::string>{video(opening.token), kTokenRequestWire,
                                      systemModeQueryWire(secondToken), video(secondToken)}))
      << describeRun(session);

  const std::vector<std::string> lines = session.program.lines();
  EXPECT_TRUE(containsInOrder(
      lines, {"Switching record to: video", "CLIENT DISCONNECTED",
              " GOT A TOKEN!!! " + std::to_string(secondToken), "Switching record to: video"}))
      << describeRun(session);
  EXPECT_EQ(countOf(lines, "CLIENT DISCONNECTED"), 1) << describeRun(session);

  // More than 5000 ms of the program's clock pass between the notice and the new
  // request. Its readings may each be up to 1 ms off (the microsecond difference
  // is truncated toward zero), so the simulator sees at least 4999.
  const int disconnectedAt = firstTimeOf(timeline, "send", R"({"msg_id":1793})");
  ASSERT_GE(disconnectedAt, 0) << describeRun(session);
  const int askedAgainAt = firstTimeOf(timeline, "recv", kTokenRequestWire, disconnectedAt);
  ASSERT_GE(askedAgainAt, 0) << describeRun(session);
  EXPECT_GE(askedAgainAt - disconnectedAt, 4999) << describeRun(session);
  EXPECT_LE(askedAgainAt - disconnectedAt, 5001 + timingSlackMs()) << describeRun(session);
}

}  // namespace
