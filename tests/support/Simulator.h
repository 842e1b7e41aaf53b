#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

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

// Starts tovrin-sim in `dir` playing `script` (written there as session.sim),
// with `arguments` after the script option, and waits until it listens: only
// then may the program be started.
bool startSimulator(Process& sim, const TempFolder& dir, const std::string& script,
                    const std::vector<std::string>& arguments = {});
