// Prints the benchmark figures beside their limits, from the JSON that
// tovrin_bench writes with --benchmark_out. Takes the median of repetitions
// where there are several.
//
//   tovrin_bench_summary bench.json

#include <json/reader.h>
#include <json/value.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/bench/FigureTable.h"

namespace {

// Framing may cost at most this many times one parse of the same bytes; so may
// the wire encoding beside StyledWriter alone.
constexpr double kFramingLimit = 1.3;
constexpr double kEncodingLimit = 1.3;
// Wake-ups a second of the loop may take: one at each moment something is due,
// and the pass that starts the measured second. Idle: that pass, which the
// camera's one notification ends. The sample's pace: steps every 500, 300, 250 and
// 250 ms fall on 6.7 moments a second. Every tick: 200 ticks a second.
constexpr double kIdleWakeUps = 1;
// Over 1500 ms the 250 ms steps fall on 6 moments, which include those of the 500 ms steps, and
// the 300 ms steps add 4, since 1500 is shared. That makes 10 in 1.5 s, or 6.7 a second; the
// starting pass brings it to 7.7, rounded up to 8.
constexpr double kSamplePaceWakeUps = 8;
constexpr double kEveryTickWakeUps = 201;

// One benchmark's figures, with times already in nanoseconds. When found is false the rest stay 0,
// so callers test it before dividing.
struct Result {
  bool found = false;
  double realNs = 0;
  double cpuNs = 0;
  double bytesPerSecond = 0;
  double itemsPerSecond = 0;
  double wakeUpsPerSecond = 0;
};

// Any other unit, "ns" included, passes through unchanged; 2.5 "us" becomes 2500.
double toNs(double time, const std::string& unit) {
  if (unit == "us") return time * 1e3;
  if (unit == "ms") return time * 1e6;
  if (unit == "s") return time * 1e9;
  return time;
}

// Prefers the median aggregate and falls back to the first plain run, so it works with and without
// repetitions.
Result resultOf(const Json::Value& benchmarks, const std::string& name) {
  Result result;
  for (const Json::Value& run : benchmarks) {
    // run_name is the same for a benchmark's repetitions and its aggregates, whereas name gains a
    // suffix such as _median on the latter.
    if (run["run_name"].asString() != name) continue;
    const bool median =
        run["run_type"].asString() == "aggregate" && run["aggregate_name"].asString() == "median";
    const bool single = run["run_type"].asString() == "iteration";
    // With three repetitions and a median, the first run is taken, the next two are skipped
    // because found is set, and the median then overwrites the first. Mean and stddev entries are
    // skipped as well.
    if (!median && !(single && !result.found)) continue;
    result.found = true;
    const std::string unit = run["time_unit"].asString();
    result.realNs = toNs(run["real_time"].asDouble(), unit);
    result.cpuNs = toNs(run["cpu_time"].asDouble(), unit);
    // A counter the benchmark did not report reads as a null value, which asDouble turns into 0.
    result.bytesPerSecond = run["bytes_per_second"].asDouble();
    result.itemsPerSecond = run["items_per_second"].asDouble();
    result.wakeUpsPerSecond = run["wake_ups_per_second"].asDouble();
    if (median) break;
  }
  // The name goes to stderr, apart from the table on stdout or wherever the rows go, and the
  // caller leaves out its row.
  if (!result.found) std::fprintf(stderr, "no result for %s\n", name.c_str());
  return result;
}

void framingFigure(const Json::Value& benchmarks, const char* what, const std::string& framing,
                   const std::string& reader) {
  const Result ours = resultOf(benchmarks, framing);
  const Result floor = resultOf(benchmarks, reader);
  if (!ours.found || !floor.found) return;
  // A ratio of times measured in the same run depends less on the machine than MB/s does. A ratio
  // of 1.17 against the limit of 1.3 is handed on as 0.9, so anything above 1 is over the limit.
  const double ratio = ours.realNs / floor.realNs;
  printFigure({what,
               format("%.0f MB/s; %.2fx the reader's time (reader alone %.0f MB/s)",
                      ours.bytesPerSecond / 1e6, ratio, floor.bytesPerSecond / 1e6),
               format("%.1fx one parse", kFramingLimit), ratio / kFramingLimit});
}

// Where framing's time goes beside the reader's: rows for information.
void framingParts(const Json::Value& benchmarks, const char* what, const std::string& framing,
                  const std::string& reader, const std::string& parts,
                  const std::string& readerHeld) {
  const Result ours = resultOf(benchmarks, framing);
  const Result floor = resultOf(benchmarks, reader);
  // The parts benchmark is run with an argument, which the benchmark library appends to the name:
  // 0 for the scan, 1 for the copy.
  const Result scan = resultOf(benchmarks, parts + "/0");
  const Result copy = resultOf(benchmarks, parts + "/1");
  if (!ours.found || !floor.found || !scan.found || !copy.found) return;
  std::string measured = format(
      "framing %.0f us, reader %.0f us; of the difference: scanning %.0f us, copying "
      "the parsed value into the queue %.0f us",
      ours.realNs / 1e3, floor.realNs / 1e3, scan.realNs / 1e3, copy.realNs / 1e3);
  if (!readerHeld.empty()) {
    // Unlike the four results above, a missing one here costs only this clause, not the whole row.
    const Result held = resultOf(benchmarks, readerHeld);
    if (held.found) {
      measured += format(", holding every message until the pass ends %.0f us",
                         (held.realNs - floor.realNs) / 1e3);
    }
  }
  // No limit applies, hence the blank limit text and zero share.
  printFigure({what, measured, "", 0});
}

void passFigure(const Json::Value& benchmarks, const char* what, const std::string& name,
                double mostWakeUps) {
  const Result loop = resultOf(benchmarks, name);
  if (!loop.found) return;
  const double wakeUps = loop.wakeUpsPerSecond;
  // The CPU time is that of one iteration, so "a second" holds as long as an iteration lasts one
  // second. With 500000 ns of CPU in 1e9 ns of real time, the row shows 500.0 us and 0.050%.
  printFigure({what,
               format("%.1f wake-ups a second, CPU %.1f us a second (%.3f%% of a core)", wakeUps,
                      loop.cpuNs / 1e3, 100.0 * loop.cpuNs / loop.realNs),
               format("%.0f wake-ups a second", mostWakeUps), wakeUps / mostWakeUps});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s BENCHMARK_JSON\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1]);
  Json::Value output;
  Json::Reader reader;
  // A file that cannot be opened reads as empty and fails to parse, so it ends here too, with
  // status 1; wrong usage gives 2.
  if (!reader.parse(file, output)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], reader.getFormattedErrorMessages().c_str());
    return 1;
  }
  // Without this member the value is null and iterates as empty: each lookup then reports a
  // missing result and no rows follow the header.
  const Json::Value& benchmarks = output["benchmarks"];

  printFigureHeader();
  framingFigure(benchmarks, "framing, burst of small messages in one 4 KiB read", "BM_FramingBurst",
                "BM_ReaderBurst");
  framingFigure(benchmarks, "framing, one 1 MiB message in 4 KiB reads", "BM_FramingLargeMessage",
                "BM_ReaderLargeMessage");
  framingParts(benchmarks, "framing, burst: where the time goes", "BM_FramingBurst",
               "BM_ReaderBurst", "BM_PartsBurst", "BM_ReaderBurstHeld");
  framingParts(benchmarks, "framing, 1 MiB: where the time goes", "BM_FramingLargeMessage",
               "BM_ReaderLargeMessage", "BM_PartsLargeMessage", "");

  const Result wire = resultOf(benchmarks, "BM_WireFormPresetCommand");
  const Result styledAlone = resultOf(benchmarks, "BM_StyledWriterPresetCommand");
  if (wire.found && styledAlone.found) {
    const double ratio = wire.realNs / styledAlone.realNs;
    printFigure({"sending, wire form of a stamped preset command (wireForm)",
                 format("%.0f messages/s; %.2fx StyledWriter's time", wire.itemsPerSecond, ratio),
                 format("%.1fx StyledWriter", kEncodingLimit), ratio / kEncodingLimit});
  }
  const Result encode = resultOf(benchmarks, "BM_SendMessageEncodeOnly");
  const Result failedSend = resultOf(benchmarks, "BM_FailedSendCall");
  const Result styled = resultOf(benchmarks, "BM_StyledWriterPresetCommand");
  if (encode.found && failedSend.found && styled.found) {
    // sendMessage with the log off and no socket, less the one send() call that
    // then fails: stamping the token on a copy, then the wire form.
    const double encodingNs = encode.realNs - failedSend.realNs;
    // With 2600 ns for encoding, 300 ns for the failing send and 2000 ns for StyledWriter, 2300 ns
    // remain: 1.15 times StyledWriter, about 434783 messages a second.
    const double ratio = encodingNs / styled.realNs;
    printFigure({"sending, stamping and wire form (sendMessage, log off, less a failing send)",
                 format("%.0f messages/s; %.2fx StyledWriter's time (StyledWriter alone "
                        "%.0f/s; the failing send %.0f ns)",
                        1e9 / encodingNs, ratio, styled.itemsPerSecond, failedSend.realNs),
                 format("%.1fx StyledWriter", kEncodingLimit), ratio / kEncodingLimit});
  }
  const Result send = resultOf(benchmarks, "BM_SendMessageToCamera");
  if (send.found) {
    printFigure({"sending, sendMessage logging to /dev/null, to a loopback camera",
                 format("%.0f messages/s (%.1f us each, CPU %.1f us)", send.itemsPerSecond,
                        send.realNs / 1e3, send.cpuNs / 1e3),
                 "", 0});
  }

  // The lookup compares whole names, so the iterations and real_time suffixes added by the
  // benchmark library must match how the benchmark was registered.
  passFigure(benchmarks, "loop, nothing to do", "BM_PassIdle/iterations:3/real_time", kIdleWakeUps);
  passFigure(benchmarks, "loop, four LED patterns at the sample's pace",
             "BM_PassFourLeds/iterations:3/real_time", kSamplePaceWakeUps);
  passFigure(benchmarks, "loop, four LED patterns stepping every tick",
             "BM_PassFourLedsEveryTick/iterations:3/real_time", kEveryTickWakeUps);
  // The status does not depend on the figures: a row over its limit or a missing result still ends
  // in 0.
  return 0;
}
