// SIGHUP where it can hurt: a burst of fifty, one while a preset's messages are
// being sent, and one before the camera has reported its mode. The program stays
// up, sends every message whole, and a stop still ends it with status 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/BusyConfigs.h"
#include "tests/support/Files.h"
#include "tests/support/LogEndings.h"
#include "tests/support/LogLines.h"
#include "tests/support/LoopbackPair.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"
#include "tests/support/TempFolder.h"

namespace tovrin {

namespace {

constexpr const char* kReloadLine = "Reloading the configuration";

std::size_t floodReceived(const ProgramRun& session) {
  std::size_t count = 0;
  for (const TimelineEntry& entry : entriesOfKind(session.timeline(), "recv")) {
    if (entry.text.find("\"flood\"") != std::string::npos) ++count;
  }
  return count;
}

// Checks that the program is still connected, then stops it and checks that it
// ends as a stop signal ends it.
void stopAndCheck(ProgramRun& session) {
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
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(blinkingConfig())
                  .simulator("wait 20000\nclose\n", {"--mode", "record"})
                  .in(session));
  ASSERT_TRUE(waitForReceived(session.sim, "\"blink\"", scaledMs(5000))) << describeRun(session);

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
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(floodConfig(kMessages, 10000))
                  .simulator("wait 20000\nclose\n", {"--mode", "record"})
                  .in(session));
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

// With no mode known yet a reload applies nothing; the system-mode reply then
// applies the current preset from the reloaded file. The test plays the camera,
// so that the reply comes only after the reload.
TEST(ReloadSignal, BeforeTheModeIsKnownNothingIsAppliedUntilTheReply) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun run;
  ASSERT_TRUE(ProgramStart().config(blinkingConfig()).handPlayedCamera().in(run));
  const TempFolder& dir = run.dir;
  Process& program = run.program;
  const int camera = run.camera;

  ASSERT_TRUE(writeFile(dir.file("tovrin.json"), floodConfig(2, 10)));
  program.sendSignal(SIGHUP);
  ASSERT_TRUE(program.waitForLine(kReloadLine, scaledMs(2000))) << program.output();
  ASSERT_TRUE(program.waitForLine("SUCCESS", scaledMs(2000)));
  // No preset message goes out until the camera has said its mode.
  EXPECT_FALSE(readUntilSeen(camera, "\"msg_id\" : 2,", 200)) << program.output();

  const std::string replies = R"({"msg_id":257,"rval":0,"param":1})"
                              R"({"msg_id":1,"rval":0,"type":"system_mode","param":"record"})";
  ASSERT_TRUE(writeAll(camera, replies.data(), replies.size()));
  EXPECT_TRUE(readUntilSeen(camera, "\"1:xxxxxxxxxx\"", scaledMs(5000))) << program.output();
  program.sendSignal(SIGTERM);
  const bool ended = program.waitForExit(scaledMs(3000));
  run.hangUp();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(program.exitedWith(0)) << program.statusText();

  const std::vector<std::string> lines = program.lines();
  EXPECT_EQ(linesStartingWith(lines, {"Switching "}),
            std::vector<std::string>{"Switching record to: flood"});
  EXPECT_TRUE(containsInOrder(
      lines, {kReloadLine, "SUCCESS", "TOKEN RESPONSE", "Switching record to: flood"}));
}

}  // namespace

}  // namespace tovrin
