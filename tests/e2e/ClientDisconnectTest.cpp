// The camera ending the client session ("client disconnected", msg_id 1793): the
// program asks for a new token only after more than 5 s, then for the system
// mode again, and applies the same preset again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/LogLines.h"
#include "tests/support/Opening.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Session.h"

namespace {

TEST(ClientDisconnect, NewTokenAfterFiveSecondsThenTheSamePresetAgain) {
  REQUIRE_PRIVATE_WORLD();
  Session session;
  ASSERT_TRUE(startSession(session, sampleConfig(), "wait 300\ndisconnect\nwait 5700\nclose\n",
                           {"--mode", "record", "--token", "1"}));
  ASSERT_TRUE(finishSession(session, scaledMs(15000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeSession(session);

  const std::vector<TimelineEntry> timeline = session.timeline();
  const std::vector<std::string> received = textsOf(entriesOfKind(timeline, "recv"));
  Opening opening;
  ASSERT_TRUE(readOpening(received, 1, opening)) << describeSession(session);
  const int secondToken = opening.token + 1;
  auto video = [](int token) {
    return R"({   "msg_id" : 2,   "param" : "1920x1080 30P",   "token" : )" +
           std::to_string(token) + R"(,   "type" : "video_resolution"})";
  };
  EXPECT_EQ(afterOpening(received, opening),
            (std::vector<std::string>{video(opening.token), kTokenRequestWire,
                                      systemModeQueryWire(secondToken), video(secondToken)}))
      << describeSession(session);

  const std::vector<std::string> lines = session.program.lines();
  EXPECT_TRUE(containsInOrder(lines, {"Switching record to: video", "CLIENT DISCONNECTED",
                                      " GOT A TOKEN!!! " + std::to_string(secondToken),
                                      "Switching record to: video"}))
      << describeSession(session);
  EXPECT_EQ(countOf(lines, "CLIENT DISCONNECTED"), 1) << describeSession(session);

  // More than 5000 ms of the program's clock pass between the notice and the new
  // request. Its readings may each be up to 1 ms off (the microsecond difference
  // is truncated toward zero), so the simulator sees at least 4999.
  const int disconnectedAt = firstTimeOf(timeline, "send", R"({"msg_id":1793})");
  ASSERT_GE(disconnectedAt, 0) << describeSession(session);
  const int askedAgainAt = firstTimeOf(timeline, "recv", kTokenRequestWire, disconnectedAt);
  ASSERT_GE(askedAgainAt, 0) << describeSession(session);
  EXPECT_GE(askedAgainAt - disconnectedAt, 4999) << describeSession(session);
  EXPECT_LE(askedAgainAt - disconnectedAt, 5001 + timingSlackMs()) << describeSession(session);
}

}  // namespace
