#include "tests/support/LedTimeline.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace tovrin {

std::vector<ExpectedLedWrite> expectedLedWrites(const LedPattern& pattern, int durationMs) {
  std::vector<ExpectedLedWrite> writes;
  const int steps = static_cast<int>(pattern.pattern.size());
  // A pin is written only when the step changes: a one-step pattern never does
  // after its first.
  const int lastStep = steps == 1 ? 0 : durationMs;
  // Pattern "10" every 500 ms for 1200 ms gives on at 0, off at 500 and on at 1000; k = 3 would be
  // at 1500, which ends the loop. The cap on k also ends it when the interval is 0. An empty
  // pattern gives no writes.
  for (int k = 0; steps > 0 && k <= lastStep && k * pattern.intervalMs < durationMs; ++k) {
    const char shown = pattern.pattern[k % steps];
    if (shown == '1') writes.push_back({k * pattern.intervalMs, "on"});
    if (shown == '0') writes.push_back({k * pattern.intervalMs, "off"});
  }
  return writes;
}

::testing::AssertionResult ledFollowsPattern(const std::vector<TimelineEntry>& timeline,
                                             const LedPattern& pattern, int startMs, int endMs,
                                             int slackMs) {
  // The trailing space keeps a name from matching a longer one that begins with it.
  const std::string prefix = pattern.led + " ";
  std::vector<TimelineEntry> seen;
  for (const TimelineEntry& entry : timeline) {
    if (entry.kind == "led" && entry.ms >= startMs && entry.ms < endMs &&
        entry.text.compare(0, prefix.size(), prefix) == 0) {
      seen.push_back(entry);
    }
  }
  const std::vector<ExpectedLedWrite> expected = expectedLedWrites(pattern, endMs - startMs);

  std::ostringstream report;
  report << pattern.led << " \"" << pattern.pattern << "\" every " << pattern.intervalMs
         << " ms from T+" << startMs << " to T+" << endMs << ": expected";
  for (const ExpectedLedWrite& write : expected) {
    report << " " << write.state << "@T+" << startMs + write.offsetMs;
  }
  report << "; seen";
  for (const TimelineEntry& entry : seen) report << " " << entry.text << "@T+" << entry.ms;

  // A loaded machine may hold the program back for a moment, so a few writes may
  // come late; a pattern out of step, stopped or early has most of them off or
  // missing.
  const std::size_t lateAllowed = std::max<std::size_t>(1, expected.size() / 10);
  std::size_t late = 0;
  // Different counts fail at once, which also keeps expected[i] in range below.
  bool matches = seen.size() == expected.size();
  for (std::size_t i = 0; matches && i < seen.size(); ++i) {
    const int offMs = seen[i].ms - (startMs + expected[i].offsetMs);
    matches = seen[i].text == prefix + expected[i].state;
    if (std::abs(offMs) <= slackMs) continue;
    // Beyond the slack only lateness is forgiven; a write that early fails. With 25 expected
    // writes two may be late and a third fails.
    matches = matches && offMs > 0 && offMs <= kLateUnderLoadMs && ++late <= lateAllowed;
  }
  if (matches) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << report.str() << " (slack " << slackMs << " ms; at most " << lateAllowed << " up to "
         << kLateUnderLoadMs << " ms late)";
}

int firstLedTime(const std::vector<TimelineEntry>& timeline, int fromMs) {
  for (const TimelineEntry& entry : timeline) {
    if (entry.kind == "led" && entry.ms >= fromMs) return entry.ms;
  }
  return -1;
}

}  // namespace tovrin
