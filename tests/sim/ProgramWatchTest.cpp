// The program the simulator starts, watched: a real child process, on a clock
// the test hands the stop.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tools/sim/ProgramWatch.h"

namespace tovrin::sim {
namespace {

// A program started from `argv`, and its watch.
struct Watched {
  explicit Watched(const std::vector<std::string>& argv)
      : started(child.start(argv, "", problem)) {}
  ChildProcess child;
  std::string problem;
  bool started;
  std::vector<std::string> notes;
  ProgramWatch watch{&child, [this](EventKind kind, const std::string& text) {
                       notes.push_back(std::string(eventKindName(kind)) + " " + text);
                     }};

  // Reads output until `line` was printed, for at most 10 s.
  bool waitForLine(const std::string& line) {
    const auto giveUp = ProgramWatch::Clock::now() + std::chrono::seconds(10);
    while (ProgramWatch::Clock::now() < giveUp) {
      watch.readOutput();
      for (const std::string& note : notes) {
        if (note == "log " + line) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Reads output and looks for the end until it is noted, for at most 10 s.
  bool waitForEnd() {
    const auto giveUp = ProgramWatch::Clock::now() + std::chrono::seconds(10);
    while (ProgramWatch::Clock::now() < giveUp) {
      if (watch.outputFd() >= 0) watch.readOutput();
      if (watch.checkEnded()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST(ProgramWatch, WhatTheProgramPrintedLastComesBeforeItsExit) {
  Watched watched({"/bin/sh", "-c", "echo one; printf two; exit 3"});
  ASSERT_TRUE(watched.started) << watched.problem;
  ProgramWatch& watch = watched.watch;
  EXPECT_EQ(watch.statusText(), "running");
  // Only the end is looked for, not the output: checkEnded() reads the rest.
  const auto giveUp = ProgramWatch::Clock::now() + std::chrono::seconds(10);
  while (!watch.checkEnded() && ProgramWatch::Clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(watched.notes, (std::vector<std::string>{"log one", "log two", "exit 3"}));
  EXPECT_EQ(watch.statusText(), "3");
  EXPECT_EQ(watch.outputFd(), -1);
}

TEST(ProgramWatch, TheStopWaitsItsGraceThenTerminatesThenKills) {
  // Ignores SIGTERM, so only the kill ends it.
  Watched watched({"/bin/sh", "-c", "trap '' TERM; echo ready; while :; do sleep 0.05; done"});
  ASSERT_TRUE(watched.started) << watched.problem;
  ASSERT_TRUE(watched.waitForLine("ready"));
  const ProgramWatch::Clock::time_point start = ProgramWatch::Clock::now();
  watched.watch.driveStop(start, false);
  EXPECT_EQ(watched.watch.nextStopStep(), start + ProgramWatch::kProgramGrace);
  watched.watch.driveStop(start + ProgramWatch::kProgramGrace, false);
  const auto killAt = start + ProgramWatch::kProgramGrace + ProgramWatch::kTerminateGrace;
  EXPECT_EQ(watched.watch.nextStopStep(), killAt);
  EXPECT_FALSE(watched.watch.checkEnded());
  watched.watch.driveStop(killAt, false);
  EXPECT_EQ(watched.watch.nextStopStep(), std::nullopt);
  ASSERT_TRUE(watched.waitForEnd());
  EXPECT_EQ(watched.watch.statusText(), "signal 9");
}

TEST(ProgramWatch, AStopRequestTerminatesAtOnce) {
  Watched watched({"/bin/sh", "-c", "exec sleep 30"});
  ASSERT_TRUE(watched.started) << watched.problem;
  const ProgramWatch::Clock::time_point now = ProgramWatch::Clock::now();
  watched.watch.driveStop(now, true);
  EXPECT_EQ(watched.watch.nextStopStep(), now + ProgramWatch::kTerminateGrace);
  ASSERT_TRUE(watched.waitForEnd());
  EXPECT_EQ(watched.watch.statusText(), "signal 15");
}

}  // namespace
}  // namespace tovrin::sim
