// SIGTERM and SIGINT at moments spread over a run: while the configuration is
// being loaded (before the connection is made), while connected and idle, while
// a preset's messages are being sent, and while a send is stuck on a camera that
// stopped reading. Every run must end promptly with status 0 and with its
// "closeConnection()".
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/BusyConfigs.h"
#include "tests/support/FreshProc.h"
#include "tests/support/LogEndings.h"
#include "tests/support/LogLines.h"
#include "tests/support/LoopbackPair.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFloodMessages = 200;

struct Moment {
  std::string config;
  // Waits until the run has reached the stretch the signal is aimed at.
  std::function<::testing::AssertionResult(ProgramRun&)> reached;
  int maxDelayMs;    // the signal lands a random time up to this after that
  int exitWithinMs;  // from the signal to the program's end
  int runs;
  unsigned seed;  // fixed, so that a failing run can be repeated
};

std::vector<std::string> lastOf(const ProgramRun& session) {
  return lastLines(session.program.lines(), 12);
}

std::string show(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line.substr(0, 200) + "\n";
  return text;
}

// How the runs of one moment went, printed at the end for the test log.
struct Outcomes {
  int beforeConnect = 0;    // nothing was sent: the loop never ran
  int cutSelectShort = 0;   // "SOCKET ERROR": the signal ended a wait in select
  int duringPreset = 0;     // a preset had started before the program stopped
  int cutConnectShort = 0;  // "ERROR connecting": the signal ended connect itself
};

void signalRuns(const Moment& moment) {
  Outcomes outcomes;
  std::mt19937 random(moment.seed);
  std::uniform_int_distribution<int> delayMs(0, moment.maxDelayMs);
  for (int run = 0; run < moment.runs; ++run) {
    const int delay = delayMs(random);
    const int signal = run % 2 == 0 ? SIGTERM : SIGINT;
    SCOPED_TRACE("run " + std::to_string(run) + ": " + (signal == SIGTERM ? "SIGTERM" : "SIGINT") +
                 " " + std::to_string(delay) + " ms in");

    ProgramRun session;
    ASSERT_TRUE(ProgramStart()
                    .config(moment.config)
                    .simulator("wait 20000\nclose\n", {"--mode", "record"})
                    .in(session));
    ASSERT_TRUE(moment.reached(session)) << show(lastOf(session));
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));

    const Clock::time_point signalledAt = Clock::now();
    session.program.sendSignal(signal);
    ASSERT_TRUE(session.program.waitForExit(scaledMs(10000))) << show(lastOf(session));
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            session.program.exitedAt() - signalledAt)
                            .count();
    EXPECT_LT(tookMs, scaledMs(moment.exitWithinMs)) << show(lastOf(session));
    EXPECT_TRUE(session.program.exitedWith(0)) << session.program.statusText();

    const std::vector<std::string> lines = session.program.lines();
    // A signal that lands while connect waits ends it with EINTR: the program
    // says it could not connect and stops there, as it was asked to.
    if (!lines.empty() && lines.back() == "ERROR connecting") {
      ++outcomes.cutConnectShort;
      EXPECT_EQ(countOf(lines, "closeConnection()"), 0) << show(lastOf(session));
      continue;
    }
    EXPECT_TRUE(endedByStopSignal(lines)) << show(lastOf(session));
    if (linesStartingWith(lines, {"SENDING MESSAGE: "}).empty()) ++outcomes.beforeConnect;
    if (countOf(lines, "SOCKET ERROR") > 0) ++outcomes.cutSelectShort;
    if (countOf(lines, "Switching record to: flood") > 0) ++outcomes.duringPreset;
    // A preset that had started is logged at most whole: the stop ends its
    // sending, and a log line the signal cut short is dropped with the rest of
    // that pass's lines.
    if (countOf(lines, "Switching record to: flood") > 0) {
      EXPECT_LE(
          linesStartingWith(lines, {"SENDING MESSAGE: {   \"msg_id\" : 2,   \"param\" : "}).size(),
          static_cast<std::size_t>(kFloodMessages));
    }
    // The program closed the connection; the camera did not.
    ASSERT_TRUE(session.sim.waitForExit(scaledMs(5000))) << session.sim.output();
    EXPECT_EQ(textsOf(entriesOfKind(session.timeline(), "closed")),
              std::vector<std::string>{"by program"});
  }
  std::cout << moment.runs << " runs: " << outcomes.beforeConnect << " stopped before sending, "
            << outcomes.cutSelectShort << " cut a wait in select short, " << outcomes.duringPreset
            << " had a flood preset under way, " << outcomes.cutConnectShort << " cut connect short"
            << std::endl;
}

TEST(StopSignalAt, ConfigurationLoading) {
  REQUIRE_PRIVATE_WORLD();
  FreshProc files;
  if (!files.problem().empty()) STOP_WITHOUT_PRIVATE_WORLD(files.problem());
  // A megabyte of configuration keeps the program loading for a while; the signal
  // lands then or just after, before or as the connection is made.
  Moment moment{floodConfig(kFloodMessages, 5000),
                [&files](ProgramRun& session) {
                  const Clock::time_point until = Clock::now() + std::chrono::seconds(5);
                  while (Clock::now() < until) {
                    if (files.hasOpen(session.program.pid(), "/tovrin.json")) {
                      return ::testing::AssertionSuccess();
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                  }
                  return ::testing::AssertionFailure() << "never saw the configuration open";
                },
                40,
                3000,
                15,
                1u};
  signalRuns(moment);
}

TEST(StopSignalAt, ConnectedAndIdle) {
  REQUIRE_PRIVATE_WORLD();
  Moment moment{sampleConfig(),
                [](ProgramRun& session) {
                  return waitForReceived(session.sim, "\"system_mode\"", scaledMs(5000));
                },
                300,
                250,
                20,
                2u};
  signalRuns(moment);
}

TEST(StopSignalAt, PresetBeingSent) {
  REQUIRE_PRIVATE_WORLD();
  Moment moment{floodConfig(kFloodMessages, 10000),
                [](ProgramRun& session) {
                  if (session.program.waitForLine("Switching record to: flood", scaledMs(5000))) {
                    return ::testing::AssertionSuccess();
                  }
                  return ::testing::AssertionFailure() << "the preset was never applied";
                },
                10,
                1500,
                15,
                3u};
  signalRuns(moment);
}

// The flood preset in a file the program reads whole: each control byte in a
// string goes out as six ("\u0001"), so 1.3 MiB in the file is 8 MiB sent.
std::string wideFloodConfig() {
  std::string messages;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) messages += ",\n";
    messages += R"({ "msg_id": 2, "type": "flood", "param": ")" + std::to_string(i) + ":" +
                std::string(1300 * 1024, '\x01') + "\" }";
  }
  return R"({ "record": { "modes": [ { "name": "flood", "messages": [
)" + messages +
         "\n] } ] } }\n";
}

// A camera that grants a session, reports record mode and then reads nothing
// more, while the record preset sends megabytes: the send blocks, and a stop
// signal must still end the run.
TEST(StopSignalAt, SendTheCameraStoppedReading) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun run;
  ASSERT_TRUE(ProgramStart().config(wideFloodConfig()).handPlayedCamera(4096).in(run));
  Process& program = run.program;
  const int camera = run.camera;
  const std::string grant = R"({"msg_id":257,"rval":0,"param":1})";
  ASSERT_TRUE(writeAll(camera, grant.data(), grant.size()));
  ASSERT_TRUE(readUntilSeen(camera, "\"system_mode\"", scaledMs(5000)));
  const std::string mode = R"({"msg_id":1,"rval":0,"type":"system_mode","param":"record"})";
  ASSERT_TRUE(writeAll(camera, mode.data(), mode.size()));
  ASSERT_TRUE(program.waitForLine("Switching record to: flood", scaledMs(5000)))
      << show(lastLines(program.lines(), 5));
  // Long enough for the socket's buffers to fill and the send to block.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  const Clock::time_point signalledAt = Clock::now();
  program.sendSignal(SIGTERM);
  const bool ended = program.waitForExit(scaledMs(3000));
  run.hangUp();
  ASSERT_TRUE(ended) << "still blocked in send after SIGTERM";
  const auto tookMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(program.exitedAt() - signalledAt)
          .count();
  EXPECT_LT(tookMs, scaledMs(1000));
  EXPECT_TRUE(program.exitedWith(0)) << program.statusText();
  EXPECT_TRUE(endedByStopSignal(program.lines())) << show(lastLines(program.lines(), 5));
}

}  // namespace
