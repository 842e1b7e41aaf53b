// SIGHUP where it can hurt: a burst of fifty, and one while a preset's messages
// are being sent. The program stays up, sends every message whole, and a stop
// still ends it with status 0.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/LogLines.h"
#include "tests/e2e/PrivateWorld.h"
#include "tests/e2e/ProgramUnderTest.h"
#include "tests/e2e/Session.h"
#include "tests/e2e/Simulator.h"
#include "tests/faults/FaultRun.h"

namespace {

constexpr const char* kReloadLine = "Reloading the configuration";

std::size_t floodReceived(const Session& session) {
  std::size_t count = 0;
  for (const TimelineEntry& entry : entriesOfKind(session.timeline(), "recv")) {
    if (entry.text.find("\"flood\"") != std::string::npos) ++count;
  }
  return count;
}

// Checks that the program is still connected, then stops it and checks that it
// ends as a stop signal ends it.
void stopAndCheck(Session& session) {
  const std::vector<std::string> beforeStop = session.program.lines();
  EXPECT_EQ(countOf(beforeStop, "SOCKET ERROR"), 0) << "a reload signal ended the wait as a stop";
  EXPECT_EQ(countOf(beforeStop, "closeConnection()"), 0) << "the program stopped before SIGTERM";
  session.program.sendSignal(SIGTERM);
  ASSERT_TRUE(session.program.waitForExit(scaledMs(3000))) << "the program did not stop";
  EXPECT_TRUE(session.program.exitedWith(0)) << session.program.statusText();
  EXPECT_TRUE(endedByStopSignal(session.program.lines()));
  ASSERT_TRUE(session.sim.waitForExit(scaledMs(5000))) << session.sim.output();
}

TEST(ReloadSignal, ABurstOfFiftyLeavesTheProgramRunning) {
  REQUIRE_PRIVATE_WORLD();
  Session session;
  ASSERT_TRUE(startSession(session, blinkingConfig(), "wait 20000\nclose\n", {"--mode", "record"}));
  ASSERT_TRUE(waitForReceived(session.sim, "\"blink\"", scaledMs(5000))) << describeSession(session);

  for (int i = 0; i < 50; ++i) session.program.sendSignal(SIGHUP);
  // Every reload applies the record preset again; once they have run, the camera
  // is still served.
  std::this_thread::sleep_for(std::chrono::milliseconds(scaledMs(500)));
  ASSERT_NO_FATAL_FAILURE(stopAndCheck(session));

  const std::vector<std::string> lines = session.program.lines();
  const int reloads = countOf(lines, kReloadLine);
  EXPECT_GE(reloads, 1);
  EXPECT_LE(reloads, 50);
  std::size_t blinks = 0;
  for (const TimelineEntry& entry : entriesOfKind(session.timeline(), "recv")) {
    if (entry.text.find("\"blink\"") != std::string::npos) ++blinks;
  }
  EXPECT_EQ(blinks, static_cast<std::size_t>(1 + reloads));
}

TEST(ReloadSignal, DuringAPresetEveryMessageIsSentWholeAndThePresetAgain) {
  REQUIRE_PRIVATE_WORLD();
  constexpr int kMessages = 200;
  Session session;
  ASSERT_TRUE(startSession(session, floodConfig(kMessages, 10000), "wait 20000\nclose\n",
                           {"--mode", "record"}));
  ASSERT_TRUE(session.program.waitForLine("Switching record to: flood", scaledMs(5000)))
      << lastLines(session.program.lines(), 3).back().substr(0, 200);
  session.program.sendSignal(SIGHUP);

  // The preset under way is finished, then the reload applies it again.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(scaledMs(10000));
  while (floodReceived(session) < 2 * kMessages && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NO_FATAL_FAILURE(stopAndCheck(session));

  const std::vector<std::string> lines = session.program.lines();
  EXPECT_EQ(countOf(lines, kReloadLine), 1);
  EXPECT_EQ(countOf(lines, "Switching record to: flood"), 2);
  EXPECT_EQ(floodReceived(session), static_cast<std::size_t>(2 * kMessages));
}

}  // namespace
