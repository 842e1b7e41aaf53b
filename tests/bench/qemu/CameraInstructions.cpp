// Counts the guest instructions the camera builds execute under qemu-user on the
// oldest CPU model of their family, against the simulator, in a few scenarios,
// and prints instructions per loop pass and per scenario beside the budgets.
// Wall time under emulation means nothing; executed instructions do. With the
// build of the old loop's pace (tovrin-fixed-pace), also the loop's instructions
// a second in both, idle and with four LEDs blinking, and the ratio of the two
// beside its budget.
//
//   tovrin_camera_instructions --family arm|arm64 --exe TOVRIN --plugin LIB
//                              [--range START-END]... [--fixed-pace-exe TOVRIN]
//
// --range gives, in hex, where the library's software division lies in TOVRIN
// (from its symbols); none may run in an idle pass. Exits 1 when a budget is
// not met, 2 when it cannot measure.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/bench/FigureTable.h"
#include "tests/support/BusyConfigs.h"
#include "tests/support/Files.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/Process.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"
#include "tests/support/TempFolder.h"

namespace tovrin {

namespace {

struct Family {
  const char* name;
  const char* qemu;
  const char* cpu;
  // The system calls of the one wait of a loop pass, in the program and in the
  // old loop's pace.
  std::vector<int> passSyscalls;
  std::vector<int> fixedPacePassSyscalls;
  // What a pass of the sample file in capture may cost, in instructions (an LED
  // step, written to the GPIO file): some 15% above what it took when measured
  // (742 and 604).
  double idlePassBudget;
};

// arm: ppoll, ppoll_time64, and pselect6, pselect6_time64; arm64: ppoll, and
// pselect6.
const Family kFamilies[] = {
    {"arm", "qemu-arm", "arm926", {336, 414}, {335, 413}, 850},
    {"arm64", "qemu-aarch64", "cortex-a53", {73}, {72}, 700},
};

struct Scenario {
  const char* name;
  std::string config;
  std::string script;
  // The handshake and what the first reply applies. A pass comes once a step
  // of the patterns running; with none, only when the camera speaks.
  int skipPasses;
  // The same in time, for a loop that turns at a fixed pace.
  int skipMs;
  // The log shows the scenario happened: at least this many lines that start so.
  const char* logLine;
  int logLines;
  // The camera's mode at the start.
  const char* mode = "record";
};

// The sample file in capture, whose first preset blinks the wifi LED in 500 ms
// steps: with nothing else due, the loop's passes come at those steps only (an
// empty file would leave it none to count). The passes that the budgets hold.
constexpr const char* kSamplePace = "the sample file in capture";

std::string sampleConfig() { return contentOf(TOVRIN_SAMPLE_CONFIG); }

std::string fourLedsConfig() {
  return R"({ "record": { "modes": [ { "name": "blink", "leds": [
    { "id": "bluepower", "pattern": "10", "interval": 100 },
    { "id": "redpower", "pattern": "1100", "interval": 50 },
    { "id": "shutter", "pattern": "10", "interval": 250 },
    { "id": "wifi", "pattern": "1110", "interval": 40 } ] } ] } })";
}

// Four LEDs stepping together every 100 ms.
std::string blinkingTogetherConfig() {
  return std::string(R"({ "record": { "modes": [ { "name": "blink", "leds": )") +
         kFourLedsStepping100Ms + " } ] } }";
}

std::string burstScript() {
  std::string script = "wait 500\n";
  for (int i = 0; i < 1000; ++i)
    script += R"(send {"msg_id":7,"type":"battery","param":)" + std::to_string(i) + "}\n";
  // Just under the 1 MiB the receive buffer holds, so that it is read, not dropped.
  const std::string big = R"({"msg_id":2,"type":"big","param":""})";
  script +=
      "send " + big.substr(0, big.size() - 2) + std::string((1 << 20) - big.size(), 'x') + "\"}\n";
  return script + "wait 3000\nclose\n";
}

std::string doublesConfig() {
  std::string presets;
  for (const char* name : {"first", "second"}) {
    if (!presets.empty()) presets += ",";
    presets += std::string(R"({ "name": ")") + name +
               R"(", "leds": [ { "id": "redpower", "pattern": "10", "interval": 200 } ],
      "messages": [ { "msg_id": 2, "type": "video_resolution", "param": "1920x1080 30P" },
                    { "msg_id": 2, "type": "video_quality", "param": "S.Fine" } ] })";
  }
  return R"({ "record": { "modes": [ )" + presets + " ] } }";
}

std::string doublesScript() {
  std::string script = "wait 500\n";
  for (int i = 0; i < 50; ++i) script += "double\nwait 600\n";
  return script + "close\n";
}

std::vector<Scenario> scenarios() {
  return {
      // Its start-up (the session, the preset's messages and their replies) left
      // out by time.
      {kSamplePace, sampleConfig(), "wait 10000\nclose\n", 0, 3000, "SUCCESS", 1, "capture"},
      {"four LEDs blinking", fourLedsConfig(), "wait 4000\nclose\n", 20, 0,
       "Switching record to: blink", 1},
      {"1,000 notifications and one 1 MiB message", "{}", burstScript(), 100, 0,
       "handleMessage: ", 1000 + 1 + 2},
      // The first reply applies the first preset, then each double switch steps on.
      {"50 double switches", doublesConfig(), doublesScript(), 20, 0,
       "Switching record to: ", 1 + 50},
  };
}

// Run by the program and by the old loop's pace: start-up is left out by time,
// as the two take it in different numbers of passes.
struct PaceScenario {
  Scenario scenario;
  // The program's instructions a second may be at most this share of the old
  // pace's.
  double ratioBudget;
};

std::vector<PaceScenario> paceScenarios() {
  return {
      {{kSamplePace, sampleConfig(), "wait 10000\nclose\n", 0, 3000, "SUCCESS", 1, "capture"},
       0.02},
      {{"four LEDs blinking in 100 ms steps", blinkingTogetherConfig(), "wait 7000\nclose\n", 0,
        2000, "Switching record to: blink", 1},
       0.25},
  };
}

struct Counts {
  std::map<std::string, double> values;
  double operator[](const char* name) const {
    const auto found = values.find(name);
    return found == values.end() ? 0 : found->second;
  }
};

bool readCounts(const std::string& path, Counts& counts) {
  std::ifstream file(path);
  std::string name;
  double value = 0;
  while (file >> name >> value) counts.values[name] = value;
  return counts.values.count("loop_executed") != 0;
}

bool run(const Family& family, const Scenario& scenario, const std::string& exe,
         const std::vector<int>& passSyscalls, const std::string& plugin,
         const std::vector<std::string>& ranges, Counts& counts) {
  const std::string problem = preparePrivateWorldForTest();
  if (!problem.empty()) {
    std::fprintf(stderr, "no private world: %s\n", problem.c_str());
    return false;
  }
  ProgramRun session;
  const std::string out = session.dir.file("counts.txt");
  std::string options = plugin + ",out=" + out + ",skip=" + std::to_string(scenario.skipPasses) +
                        ",skipms=" + std::to_string(scenario.skipMs);
  for (int syscall : passSyscalls) options += ",pass=" + std::to_string(syscall);
  for (const std::string& range : ranges) options += ",range=" + range;

  // The family's own qemu with the counting plugin, in place of TOVRIN_RUNNER.
  const ::testing::AssertionResult started =
      ProgramStart()
          .copyOf(exe, "tovrin")
          .config(scenario.config)
          .simulator(scenario.script, {"--mode", scenario.mode})
          .gpio(kGpioPath)
          .runner({family.qemu, "-cpu", family.cpu, "-plugin", options})
          .in(session);
  if (!started) {
    std::fprintf(stderr, "%s\n", started.message());
    return false;
  }
  Process& sim = session.sim;
  Process& program = session.program;
  const bool ended = program.waitForExit(300000) && sim.waitForExit(10000);
  if (!ended || !readCounts(out, counts)) {
    std::fprintf(stderr, "%s, %s: no counts (%s)\n%s\n", family.name, scenario.name,
                 program.statusText().c_str(), program.errors().c_str());
    return false;
  }
  int seen = 0;
  for (const std::string& line : program.lines()) {
    if (line.rfind(scenario.logLine, 0) == 0) ++seen;
  }
  if (seen < scenario.logLines) {
    std::fprintf(stderr, "%s, %s: %d log lines start \"%s\", not %d\n", family.name, scenario.name,
                 seen, scenario.logLine, scenario.logLines);
    return false;
  }
  return true;
}

// The loop's instructions a second over the counted passes; 0 when they span
// too little time to tell.
double instructionsPerSecond(const Counts& counts) {
  const double seconds = counts["loop_ns"] / 1e9;
  return seconds < 1 ? 0 : counts["loop_executed"] / seconds;
}

// Both builds through each pace scenario: a row for each, the program's with the
// ratio beside its budget. The exit status: 1 when a budget is not met, 2 when
// it cannot measure.
int paceFigures(const Family& family, const std::string& where, const std::string& exe,
                const std::string& fixedPaceExe, const std::string& plugin) {
  int status = 0;
  for (const PaceScenario& pace : paceScenarios()) {
    Counts program, fixedPace;
    if (!run(family, pace.scenario, exe, family.passSyscalls, plugin, {}, program) ||
        !run(family, pace.scenario, fixedPaceExe, family.fixedPacePassSyscalls, plugin, {},
             fixedPace)) {
      return 2;
    }
    const double ours = instructionsPerSecond(program);
    const double old = instructionsPerSecond(fixedPace);
    if (ours <= 0 || old <= 0) {
      std::fprintf(stderr, "%s: the counted passes span less than a second\n", pace.scenario.name);
      return 2;
    }
    const std::string what = where + ", " + pace.scenario.name + ": loop instructions a second";
    printFigure({what + ", old loop's pace (1 ms select, 500 us sleep)",
                 format("%.3g (%.0f passes in %.1f s)", old, fixedPace["counted_passes"],
                        fixedPace["loop_ns"] / 1e9),
                 "", 0});
    const double ratio = ours / old;
    Figure figure{what,
                  format("%.3g (%.0f passes in %.1f s); %.4fx the old pace's", ours,
                         program["counted_passes"], program["loop_ns"] / 1e9, ratio),
                  format("%.2fx the old pace's", pace.ratioBudget), ratio / pace.ratioBudget};
    if (figure.ratioToLimit > 1) status = 1;
    printFigure(figure);
  }
  return status;
}

int runCameraInstructions(int argc, char** argv) {
  const Family* family = nullptr;
  std::string exe, fixedPaceExe, plugin;
  std::vector<std::string> ranges;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const std::string value = argv[i + 1];
    if (option == "--family") {
      for (const Family& known : kFamilies) {
        if (value == known.name) family = &known;
      }
    } else if (option == "--exe") {
      exe = value;
    } else if (option == "--fixed-pace-exe") {
      fixedPaceExe = value;
    } else if (option == "--plugin") {
      plugin = value;
    } else if (option == "--range") {
      ranges.push_back(value);
    }
  }
  if (!family || exe.empty() || plugin.empty()) {
    std::fprintf(stderr,
                 "usage: tovrin_camera_instructions --family arm|arm64 --exe TOVRIN --plugin LIB "
                 "[--range START-END]... [--fixed-pace-exe TOVRIN]\n");
    return 2;
  }
  if (!enterPrivateWorld()) {
    std::fprintf(stderr, "cannot make a private world: %s\n", privateWorldProblem().c_str());
    return 2;
  }

  printFigureHeader();
  bool withinBudget = true;
  const std::string where = std::string(family->name) + " (" + family->cpu + ")";
  for (const Scenario& scenario : scenarios()) {
    Counts counts;
    if (!run(*family, scenario, exe, family->passSyscalls, plugin, ranges, counts)) return 2;
    const double passes = counts["counted_passes"];
    if (passes < 1) {
      std::fprintf(stderr, "%s: no loop passes counted\n", scenario.name);
      return 2;
    }
    const double perPass = counts["loop_executed"] / passes;
    const double divisionPerPass = counts["loop_in_ranges"] / passes;
    const bool idle = std::strcmp(scenario.name, kSamplePace) == 0;
    Figure figure;
    figure.what = where + ", " + scenario.name + ": instructions per loop pass";
    figure.measured =
        format("%.0f (%.0f in software division); %.3g over %.0f passes, %.3g in all", perPass,
               divisionPerPass, counts["loop_executed"], passes, counts["executed"]);
    if (idle) {
      figure.limit = format("%.0f", family->idlePassBudget);
      figure.ratioToLimit = perPass / family->idlePassBudget;
      if (figure.ratioToLimit > 1) withinBudget = false;
    }
    printFigure(figure);
    if (idle) {
      // The one budget with no room: the loop's own path calls no division routine.
      Figure division;
      division.what = where + ", " + kSamplePace + ": software division instructions in the loop";
      division.measured = format("%.0f", counts["loop_in_ranges"]);
      division.limit = "0";
      division.ratioToLimit = counts["loop_in_ranges"] > 0 ? HUGE_VAL : 0;
      if (counts["loop_in_ranges"] > 0) withinBudget = false;
      printFigure(division);
    }
  }
  const int paceStatus =
      fixedPaceExe.empty() ? 0 : paceFigures(*family, where, exe, fixedPaceExe, plugin);
  if (paceStatus == 2) return 2;
  return withinBudget && paceStatus == 0 ? 0 : 1;
}

}  // namespace

}  // namespace tovrin

int main(int argc, char** argv) { return tovrin::runCameraInstructions(argc, argv); }
