#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace tovrin {

// One "T+<ms> <kind> <text>" line of the simulator's timeline.
struct TimelineEntry {
  int ms;
  std::string kind;
  std::string text;
};

// The timeline lines among the simulator's output, in order; other lines (the
// "listening" line, anything on stderr) are left out.
std::vector<TimelineEntry> parseTimeline(const std::vector<std::string>& lines);

// Entries of one kind, e.g. "recv" or "led".
std::vector<TimelineEntry> entriesOfKind(const std::vector<TimelineEntry>& timeline,
                                         const std::string& kind);
std::vector<std::string> textsOf(const std::vector<TimelineEntry>& entries);

// The first entry of `kind` whose text is `text` at or after `fromMs`; -1 when
// there is none.
int firstTimeOf(const std::vector<TimelineEntry>& timeline, const std::string& kind,
                const std::string& text, int fromMs = 0);

// Waits until the simulator's timeline shows a received message holding `part`.
::testing::AssertionResult waitForReceived(Process& sim, const std::string& part, int timeoutMs);

// The timeline without its times: "recv {...}", "closed by program".
std::vector<std::string> timelineEvents(const std::vector<std::string>& lines);
// The time of the first timeline line that is exactly "T+<ms> `event`"; -1 if none.
int timeOf(const std::vector<std::string>& lines, const std::string& event);
// Reads until a timeline line "T+<ms> `event`" comes.
bool waitForEvent(Process& sim, const std::string& event, int timeoutMs);

// Starts tovrin-sim with `arguments` as they are, in `workDir` (the test's own
// when empty). False when there is no simulator (built without tools/sim) or it
// could not be started.
bool startSimulatorWith(Process& sim, const std::vector<std::string>& arguments,
                        const std::string& workDir = "");
// The same, with the simulator's stderr kept apart from its lines (Process::errors),
// for tests that read what it says on each.
bool startSimulatorWithErrorsApart(Process& sim, const std::vector<std::string>& arguments);

// Starts tovrin-sim in `dir` playing `script` (written there as session.sim),
// with its whole log, `arguments` after the script option, and waits until it
// listens: only then may the program be started.
bool startSimulator(Process& sim, const TempFolder& dir, const std::string& script,
                    const std::vector<std::string>& arguments = {});

}  // namespace tovrin
