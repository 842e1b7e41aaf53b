// SIGTERM and SIGINT at moments spread over a run: while the configuration is
// being loaded (before the connection is made), while connected and idle, while
// a preset's messages are being sent, and while a send is stuck on a camera that
// stopped reading. Every run must end promptly with status 0 and with its
// "closeConnection()".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <mutex>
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
#include "tests/support/TempFolder.h"

namespace tovrin {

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
    // A signal that lands while connect waits ends it: the program says it
    // could not connect and why, and stops there, as it was asked to.
    if (lastLines(lines, 2) ==
        std::vector<std::string>{"ERROR connecting",
                                 "Could not connect: Interrupted system call"}) {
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

// Plays a camera that grants a session and reports record mode, then waits for
// the program to apply the preset `presetLine` names and for the socket's
// buffers to fill: from then on the camera reads nothing.
void grantThenStopReading(ProgramRun& run, const std::string& presetLine) {
  const std::string grant = R"({"msg_id":257,"rval":0,"param":1})";
  ASSERT_TRUE(writeAll(run.camera, grant.data(), grant.size()));
  ASSERT_TRUE(readUntilSeen(run.camera, "\"system_mode\"", scaledMs(5000)));
  const std::string mode = R"({"msg_id":1,"rval":0,"type":"system_mode","param":"record"})";
  ASSERT_TRUE(writeAll(run.camera, mode.data(), mode.size()));
  ASSERT_TRUE(run.program.waitForLine(presetLine, scaledMs(5000)))
      << show(lastLines(run.program.lines(), 5));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// SIGTERM while a send waits on the camera: the run ends at once, as a stop
// signal ends it.
void stopWhileTheSendWaits(ProgramRun& run) {
  Process& program = run.program;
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

// A camera that grants a session, reports record mode and then reads nothing
// more, while the record preset sends megabytes: the send cannot finish, and a
// stop signal must still end the run.
TEST(StopSignalAt, SendTheCameraStoppedReading) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun run;
  ASSERT_TRUE(ProgramStart().config(wideFloodConfig()).handPlayedCamera(4096).in(run));
  grantThenStopReading(run, "Switching record to: flood");
  if (HasFatalFailure()) return;
  stopWhileTheSendWaits(run);
}

// Standard output a FIFO that nobody reads, as `tovrin | logger` with
// a stalled logger: once it is full, every log line waits for a reader that
// never comes, while the camera goes on sending. A stop must still end the run.
TEST(StopSignalAt, LogReaderStoppedReading) {
  REQUIRE_PRIVATE_WORLD();
  TempFolder fifoDir;
  const std::string fifo = fifoDir.file("log");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int unread = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(unread, 0);

  ProgramRun run;
  ASSERT_TRUE(ProgramStart()
                  .config("{}")
                  .handPlayedCamera()
                  .through({"/bin/bash", "-c", "exec \"$@\" > " + fifo, "tovrin"})
                  .in(run));
  // Notifications the program has nothing to do with, each a few log lines: more
  // than the FIFO holds, and as many as the connection takes at once.
  const std::string notice = R"({"msg_id":9999,"rval":0})";
  std::string burst;
  for (int i = 0; i < 2000; ++i) burst += notice;
  for (std::size_t at = 0; at < burst.size();) {
    const ssize_t sent = send(run.camera, burst.data() + at, burst.size() - at, MSG_DONTWAIT);
    if (sent <= 0) break;
    at += static_cast<std::size_t>(sent);
  }
  // Full, and the program stuck writing to it: nothing more comes.
  int held = -1;
  for (int quiet = 0; quiet < 5;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(scaledMs(60)));
    int now = 0;
    ASSERT_EQ(ioctl(unread, FIONREAD, &now), 0);
    quiet = now == held && now > 0 ? quiet + 1 : 0;
    held = now;
  }
  ASSERT_FALSE(run.program.exited()) << run.program.output();

  const Clock::time_point signalledAt = Clock::now();
  run.program.sendSignal(SIGTERM);
  const bool ended = run.program.waitForExit(scaledMs(3000));
  close(unread);
  ASSERT_TRUE(ended) << "still running with its log full after SIGTERM";
  const auto tookMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(run.program.exitedAt() - signalledAt)
          .count();
  EXPECT_LT(tookMs, scaledMs(100));
  EXPECT_TRUE(run.program.exitedWith(0)) << run.program.statusText();
  // The program's end closed the connection: the camera finds it readable.
  EXPECT_TRUE(readableWithin(run.camera, scaledMs(1000)));
}

// The pin writes the program makes, read from a FIFO in place of the GPIO
// control file, each with the time it arrived. Opened for reading and writing,
// so that neither end ever waits for the other to open it.
class PinWriteClock {
 public:
  PinWriteClock() {
    if (mkfifo(kGpioPath, 0666) != 0) return;
    fd_ = open(kGpioPath, O_RDWR | O_NONBLOCK);
    if (fd_ >= 0) reader_ = std::thread([this] { readAll(); });
  }
  ~PinWriteClock() {
    done_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
    unlink(kGpioPath);
  }
  PinWriteClock(const PinWriteClock&) = delete;
  PinWriteClock& operator=(const PinWriteClock&) = delete;

  bool ready() const { return fd_ >= 0; }
  int writesBetween(Clock::time_point from, Clock::time_point to) {
    std::lock_guard<std::mutex> lock(mutex_);
    int count = 0;
    for (const Clock::time_point at : writes_) count += at >= from && at < to ? 1 : 0;
    return count;
  }

 private:
  void readAll() {
    while (!done_) {
      pollfd readable{fd_, POLLIN, 0};
      if (poll(&readable, 1, 20) <= 0) continue;
      char record[6];
      while (read(fd_, record, sizeof record) == static_cast<ssize_t>(sizeof record)) {
        std::lock_guard<std::mutex> lock(mutex_);
        writes_.push_back(Clock::now());
      }
    }
  }

  int fd_ = -1;
  std::atomic<bool> done_{false};
  std::mutex mutex_;
  std::vector<Clock::time_point> writes_;
  std::thread reader_;
};

// One preset that blinks an LED every 100 ms and sends one message of about
// 4 MB, as big as the loader lets a file be.
std::string blinkWithHugeMessageConfig() {
  return R"({ "record": { "modes": [ { "name": "stuck",
    "leds": [ { "id": "wifi", "pattern": "10", "interval": 100 } ],
    "messages": [ { "msg_id": 2, "type": "stuck", "param": ")" +
         std::string(4000 * 1000, 'x') + "\" } ] } ] } }\n";
}

// A camera that stops reading while a preset's message is on its way holds
// nothing else up: the LED goes on blinking, a reload signal is acted on at
// once, and a stop signal still ends the run.
TEST(StopSignalAt, SendTheCameraStoppedReadingHoldsNothingElse) {
  REQUIRE_PRIVATE_WORLD();
  PinWriteClock pins;
  ASSERT_TRUE(pins.ready()) << "cannot put a FIFO at " << kGpioPath;
  ProgramRun run;
  ASSERT_TRUE(ProgramStart().config(blinkWithHugeMessageConfig()).handPlayedCamera(4096).in(run));
  grantThenStopReading(run, "Switching record to: stuck");
  if (HasFatalFailure()) return;

  const Clock::time_point stuckAt = Clock::now();
  run.program.sendSignal(SIGHUP);
  EXPECT_TRUE(run.program.waitForLine("Reloading the configuration", scaledMs(1000)))
      << "the reload waited for the send";
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  // Ten steps of the pattern, each a pin write; most must have come.
  EXPECT_GE(pins.writesBetween(stuckAt, stuckAt + std::chrono::milliseconds(1000)), 7)
      << "the LED stopped while the send waited";
  stopWhileTheSendWaits(run);
}

}  // namespace

}  // namespace tovrin
