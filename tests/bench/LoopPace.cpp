// Wake-ups and processor time of the real program against the simulator, beside
// those of the build with the old loop's pace (tovrin-fixed-pace: 1 ms of select
// and a 500 us sleep every pass), idle and with four LEDs blinking in 100 ms
// steps, and each figure of the program beside its limit. Counted from the
// kernel's tallies of the process, in a private world (needs root).
//
//   tovrin_loop_pace --exe TOVRIN --fixed-pace-exe TOVRIN [--quick]
//
// Exits 1 when a limit is not met, 2 when it cannot measure.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "tests/bench/FigureTable.h"
#include "tests/support/BusyConfigs.h"
#include "tests/support/FreshProc.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"

namespace tovrin {

namespace {

struct PaceCase {
  const char* what;
  const char* leds;  // the preset's "leds" array
  // Wake-ups a second the program may take: one at each moment something is due.
  // A watch may hold one more, the wake-up that starts it.
  double wakeUpsPerSecond;
};

// clang-format off
const PaceCase kPaceCases[] = {
    // Nothing due: the wait has no limit.
    {"idle, no pattern running", "[]", 0},
    // The four pins change together at each of 10 steps a second.
    {"four LEDs blinking in 100 ms steps", kFourLedsStepping100Ms, 10},
};
// clang-format on

struct Pace {
  long wakeUps = 0;
  double cpuNs = 0;
};

// Runs `exe` with the row's preset applied and counts over `watchMs`, once the
// start-up and the answer to the preset are out of the way.
bool measure(const FreshProc& proc, const std::string& exe, const PaceCase& row, int watchMs,
             Pace& pace) {
  const std::string problem = preparePrivateWorldForTest();
  if (!problem.empty()) {
    std::fprintf(stderr, "no private world: %s\n", problem.c_str());
    return false;
  }
  ProgramRun session;
  const ::testing::AssertionResult started =
      ProgramStart()
          .copyOf(exe, "tovrin")
          .config(stillPresetConfig(row.leds))
          .simulator("wait " + std::to_string(watchMs + 3000) + "\nclose\n", {"--mode", "record"})
          .gpio(kGpioPath)
          .in(session);
  if (!started || !waitForReceived(session.sim, "\"still\"", 5000)) {
    std::fprintf(stderr, "%s, %s: the preset was not applied\n%s\n", exe.c_str(), row.what,
                 describeRun(session).c_str());
    return false;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const pid_t pid = session.program.pid();
  const long switchesBefore = proc.voluntarySwitches(pid);
  const double cpuBefore = proc.cpuNs(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(watchMs));
  pace.wakeUps = proc.voluntarySwitches(pid) - switchesBefore;
  pace.cpuNs = proc.cpuNs(pid) - cpuBefore;
  if (switchesBefore < 0 || cpuBefore < 0) {
    std::fprintf(stderr, "cannot read the program's status\n");
    return false;
  }
  if (!finishRun(session, 10000) || !session.program.exitedWith(0)) {
    std::fprintf(stderr, "%s, %s: the run did not end well\n%s\n", exe.c_str(), row.what,
                 describeRun(session).c_str());
    return false;
  }
  return true;
}

std::string described(const Pace& pace, double seconds) {
  return format("%.1f wake-ups a second, CPU %.0f us a second (%.3f%% of a core)",
                pace.wakeUps / seconds, pace.cpuNs / 1e3 / seconds,
                100.0 * pace.cpuNs / 1e9 / seconds);
}

int runLoopPace(int argc, char** argv) {
  std::string exe, fixedPaceExe;
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--quick") {
      quick = true;
    } else if (option == "--exe" && i + 1 < argc) {
      exe = argv[++i];
    } else if (option == "--fixed-pace-exe" && i + 1 < argc) {
      fixedPaceExe = argv[++i];
    } else {
      exe.clear();
      break;
    }
  }
  if (exe.empty() || fixedPaceExe.empty()) {
    std::fprintf(stderr,
                 "usage: tovrin_loop_pace --exe TOVRIN --fixed-pace-exe TOVRIN [--quick]\n");
    return 2;
  }
  if (!enterPrivateWorld()) {
    std::fprintf(stderr, "cannot make a private world: %s\n", privateWorldProblem().c_str());
    return 2;
  }
  FreshProc proc;
  if (!proc.problem().empty()) {
    std::fprintf(stderr, "%s\n", proc.problem().c_str());
    return 2;
  }

  const int watchMs = quick ? 3000 : 10000;
  const double seconds = watchMs / 1000.0;
  printFigureHeader();
  bool withinLimits = true;
  for (const PaceCase& row : kPaceCases) {
    Pace program, fixedPace;
    if (!measure(proc, exe, row, watchMs, program) ||
        !measure(proc, fixedPaceExe, row, watchMs, fixedPace))
      return 2;
    printFigure({std::string("loop, ") + row.what + ", old loop's pace (1 ms select, 500 us sleep)",
                 described(fixedPace, seconds), "", 0});
    const double mostWakeUps = row.wakeUpsPerSecond * seconds + 1;
    Figure figure{std::string("loop, ") + row.what + ", program against the simulator",
                  described(program, seconds) +
                      format("; %.4fx the old pace's wake-ups, %.4fx its CPU",
                             static_cast<double>(program.wakeUps) / fixedPace.wakeUps,
                             program.cpuNs / fixedPace.cpuNs),
                  format("%.0f wake-up%s a second (%.0f in the %.0f s watch)", row.wakeUpsPerSecond,
                         row.wakeUpsPerSecond == 1 ? "" : "s", mostWakeUps, seconds),
                  program.wakeUps / mostWakeUps};
    if (figure.ratioToLimit > 1) withinLimits = false;
    printFigure(figure);
  }
  return withinLimits ? 0 : 1;
}

}  // namespace

}  // namespace tovrin

int main(int argc, char** argv) { return tovrin::runLoopPace(argc, argv); }
