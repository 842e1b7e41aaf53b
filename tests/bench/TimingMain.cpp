// Measures the two timing limits of the run loop with the real clock and prints
// them as rows of the figures table:
//   - a double switch's preset commands leave within 2 ms of the second switch;
//   - an LED step edge is written within 7 ms (a tick and a pass) of its due time.
//
//   tovrin_timing [--quick]

#include <cstdio>
#include <cstring>

#include "tests/bench/FigureTable.h"
#include "tests/bench/Timing.h"

namespace tovrin {

namespace {

constexpr double kDoubleSwitchLimitMs = 2.0;
constexpr double kLedEdgeLimitMs = 7.0;

std::string spread(const std::vector<double>& values) {
  return format("median %.2f ms, p99 %.2f ms, max %.2f ms over %zu", percentile(values, 0.5),
                percentile(values, 0.99), percentile(values, 1.0), values.size());
}

int runTiming(int argc, char** argv) {
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else {
      std::fprintf(stderr, "usage: %s [--quick]\n", argv[0]);
      return 2;
    }
  }

  const DoubleSwitchTimes switches = measureDoubleSwitches(quick ? 40 : 200);
  const LedEdgeTimes edges = measureLedEdges(quick ? 2000 : 6000);

  printFigureHeader();
  if (switches.missing > 0) {
    printFigure({"double switch", format("%d of them never completed", switches.missing),
                 "none lost", 99.0});
  }
  printFigure({"double switch to a preset of 1 command: switch written to command received",
               spread(switches.oneCommandMs), format("%.0f ms (max)", kDoubleSwitchLimitMs),
               percentile(switches.oneCommandMs, 1.0) / kDoubleSwitchLimitMs});
  printFigure({"double switch to a preset of 2 commands: switch written to last received",
               spread(switches.severalCommandsMs), format("%.0f ms (max)", kDoubleSwitchLimitMs),
               percentile(switches.severalCommandsMs, 1.0) / kDoubleSwitchLimitMs});
  std::string measured = spread(edges.latenessMs);
  if (edges.wrongLevels > 0) measured += format("; %d edges at the wrong level", edges.wrongLevels);
  printFigure({"LED step edge: due time to pin write", measured,
               format("%.0f ms (max)", kLedEdgeLimitMs),
               edges.wrongLevels > 0 ? 99.0 : percentile(edges.latenessMs, 1.0) / kLedEdgeLimitMs});
  return 0;
}

}  // namespace

}  // namespace tovrin

int main(int argc, char** argv) { return tovrin::runTiming(argc, argv); }
