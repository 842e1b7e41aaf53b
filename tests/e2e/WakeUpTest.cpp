// How often the program wakes while it has nearly nothing to do: counted from
// the kernel's tally of the times it gave up the processor of its own accord.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/BusyConfigs.h"
#include "tests/support/FreshProc.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"

namespace tovrin {

namespace {

struct WakeCase {
  const char* what;
  const char* leds;  // the preset's "leds" array
  int watchMs;
  // At most this many wake-ups in the watch; the loop that turned every 1.5 ms
  // whatever it had to do woke some 1,150 times a second.
  long mostWakeUps;
};

// clang-format off
const WakeCase kWakeCases[] = {
    // Nothing due: the wait has no limit, and only a stray wake-up (the kernel's,
    // or the emulator's) may fall in the watch.
    {"no pattern running", "[]", 10000, 1},
    // Four LEDs stepping together every 100 ms: one wake-up per step.
    {"four LEDs blinking in 100 ms steps", kFourLedsStepping100Ms, 2000, 20 + 10},
};
// clang-format on

TEST(WakeUps, WhileTheSessionIsHeldTheProgramWakesOnlyWhenSomethingIsDue) {
  REQUIRE_PRIVATE_WORLD();
  FreshProc proc;
  if (!proc.problem().empty()) STOP_WITHOUT_PRIVATE_WORLD(proc.problem());
  for (const WakeCase& row : kWakeCases) {
    SCOPED_TRACE(row.what);
    ProgramRun session;
    ASSERT_TRUE(ProgramStart()
                    .config(stillPresetConfig(row.leds))
                    .simulator("wait " + std::to_string(row.watchMs + 5000) + "\nclose\n",
                               {"--mode", "record"})
                    .gpio(kGpioPath)
                    .in(session));
    ASSERT_TRUE(waitForReceived(session.sim, "\"still\"", scaledMs(5000))) << describeRun(session);
    // The camera's answer to the preset's message, and the start-up, out of the way.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long before = proc.voluntarySwitches(session.program.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(row.watchMs));
    const long after = proc.voluntarySwitches(session.program.pid());
    ASSERT_GE(before, 0) << "cannot read the program's status";
    std::cout << row.what << ": " << after - before << " wake-ups in " << row.watchMs << " ms"
              << std::endl;
    EXPECT_LE(after - before, row.mostWakeUps) << "in " << row.watchMs << " ms";
    ASSERT_TRUE(finishRun(session, scaledMs(10000)));
    EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);
  }
}

// Asleep with nothing due (no pattern, no click window, the session held), the
// program still answers a double switch the moment its second half
// arrives: bytes from the camera end the wait.
TEST(WakeUps, ADoubleSwitchWhileAsleepIsAnsweredAtOnce) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(R"({ "record": { "modes": [
                    { "name": "first", "messages": [ { "msg_id": 2, "type": "a", "param": "1" } ] },
                    { "name": "second", "messages": [ { "msg_id": 2, "type": "b", "param": "2" } ] }
                  ] } })")
                  .simulator("wait 2300\ndouble\nwait 1000\nclose\n",
                             {"--mode", "record", "--replies", "compact"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(10000)));
  const std::vector<TimelineEntry> timeline = session.timeline();
  const int firstHalf =
      firstTimeOf(timeline, "send", R"({"msg_id":7,"type":"switch_to_cap_mode"})");
  const int secondHalf =
      firstTimeOf(timeline, "send", R"({"msg_id":7,"type":"switch_to_rec_mode"})", firstHalf);
  ASSERT_GE(firstHalf, 0) << describeRun(session);
  ASSERT_GE(secondHalf, 0) << describeRun(session);
  int answeredAt = -1;
  for (const TimelineEntry& entry : entriesOfKind(timeline, "recv")) {
    if (entry.ms >= secondHalf && entry.text.find("\"b\"") != std::string::npos) {
      answeredAt = entry.ms;
      break;
    }
  }
  ASSERT_GE(answeredAt, 0) << describeRun(session);
  EXPECT_LE(answeredAt - secondHalf, timingSlackMs()) << describeRun(session);
}

// Asleep with nothing due, the program acts on a reload or a stop signal the
// moment it lands: the signal ends the wait, where a loop that let signals
// through only between its waits would not act until the camera spoke.
TEST(WakeUps, SignalsWhileAsleepAreActedOnAtOnce) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(stillPresetConfig())
                  .simulator("wait 20000\nclose\n", {"--mode", "record"})
                  .in(session));
  ASSERT_TRUE(waitForReceived(session.sim, "\"still\"", scaledMs(5000))) << describeRun(session);
  using Clock = std::chrono::steady_clock;
  const auto msSince = [](Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  };
  // Well into a wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(scaledMs(1400)));
  Clock::time_point sent = Clock::now();
  session.program.sendSignal(SIGHUP);
  ASSERT_TRUE(session.program.waitForLine("Reloading the configuration", scaledMs(3000)))
      << describeRun(session);
  EXPECT_LE(msSince(sent), timingSlackMs()) << "from SIGHUP to the reload";

  std::this_thread::sleep_for(std::chrono::milliseconds(scaledMs(1400)));
  sent = Clock::now();
  session.program.sendSignal(SIGTERM);
  ASSERT_TRUE(session.program.waitForExit(scaledMs(3000))) << describeRun(session);
  EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(session.program.exitedAt() - sent)
                .count(),
            timingSlackMs())
      << "from SIGTERM to the end";
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);
}

}  // namespace

}  // namespace tovrin
