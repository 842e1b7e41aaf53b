// A stop signal while connected ends the loop within a pass, with exit status 0.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "tests/support/LogEndings.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"

namespace tovrin {

namespace {

// A stop signal while connected ends the loop within a pass. When the signal cut
// short the wait in select, the receive pass reports it and closes first.
class StopSignal : public ::testing::TestWithParam<int> {};

// Runs once per signal. The log may end in either of two ways, depending on where the signal
// lands, and the test accepts both but checks each one exactly.
TEST_P(StopSignal, EndsTheRunPromptlyWithStatusZero) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun session;
  // The camera's script holds the connection for 20 seconds, well beyond the unscaled waits below,
  // so an exit within them is due to the signal and not to a close by the camera.
  ASSERT_TRUE(ProgramStart()
                  .config(sampleConfig())
                  .simulator("wait 20000\nclose\n", {"--mode", "record"})
                  .in(session));
  // Connected and mid-session: the first preset has been applied.
  ASSERT_TRUE(session.program.waitForLine("Switching record to: video", scaledMs(5000)))
      << describeRun(session);
  // The program logs the switch before it sends the preset's message, so the log line alone does
  // not show that the message went out. Waiting for the camera's recv entry keeps the signal from
  // landing in the middle of the preset.
  ASSERT_TRUE(session.sim.waitForLine(
      [](const std::string& line) {
        return line.find(" recv ") != std::string::npos &&
               line.find("video_resolution") != std::string::npos;
      },
      scaledMs(2000)))
      << describeRun(session);

  const auto signalledAt = std::chrono::steady_clock::now();
  session.program.sendSignal(GetParam());
  ASSERT_TRUE(session.program.waitForExit(scaledMs(3000))) << describeRun(session);
  // Measured up to the recorded exit time, not to the return of waitForExit, so a delay in
  // noticing the exit is not counted.
  const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          session.program.exitedAt() - signalledAt)
                          .count();
  EXPECT_LT(tookMs, scaledMs(250)) << describeRun(session);
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);
  ASSERT_TRUE(session.sim.waitForExit(scaledMs(5000))) << describeRun(session);

  const std::vector<std::string> lines = session.program.lines();
  EXPECT_EQ(countOf(lines, kPeerClosedLine), 0) << describeRun(session);
  // Without SOCKET ERROR the signal did not break into the wait, and the connection is closed
  // once. With it, the receive pass closes first and the end of the run closes again, hence two
  // closing lines after the error.
  if (countOf(lines, "SOCKET ERROR") == 0) {
    EXPECT_EQ(lastLines(lines, 1), std::vector<std::string>{"closeConnection()"})
        << describeRun(session);
    EXPECT_EQ(countOf(lines, "closeConnection()"), 1) << describeRun(session);
  } else {
    EXPECT_EQ(lastLines(lines, 3),
              (std::vector<std::string>{"SOCKET ERROR", "closeConnection()", "closeConnection()"}))
        << describeRun(session);
    EXPECT_EQ(countOf(lines, "SOCKET ERROR"), 1) << describeRun(session);
  }
  // The text "by program" shows which side ended the connection.
  EXPECT_EQ(textsOf(entriesOfKind(session.timeline(), "closed")),
            std::vector<std::string>{"by program"})
      << describeRun(session);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Everything but SIGTERM is labelled SIGINT, so a further signal needs
                           // its own branch: gtest requires unique names.
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

}  // namespace

}  // namespace tovrin
