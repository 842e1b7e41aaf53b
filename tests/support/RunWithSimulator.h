#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/Simulator.h"
#include "tests/support/TempFolder.h"

// One run of the program under test against the simulator, in a folder of its own.
struct RunWithSimulator {
  TempFolder dir;
  std::string exe;  // the program's copy in `dir`
  Process sim;
  Process program;

  std::vector<TimelineEntry> timeline() const { return parseTimeline(sim.lines()); }
};

// Copies the program into the session's folder with `config` beside it (none
// when there is no config), starts the simulator playing `script` and, once it
// listens, the program.
::testing::AssertionResult startRun(RunWithSimulator& session,
                                    const std::optional<std::string>& config,
                                    const std::string& script,
                                    const std::vector<std::string>& simArguments = {});

// The same with a program already in place: starts the simulator, then `exe`
// (through the runner, if any) in the session's folder.
::testing::AssertionResult startRunWith(RunWithSimulator& session, const std::string& exe,
                                        const std::string& script,
                                        const std::vector<std::string>& simArguments = {});

// Waits for the program and then the simulator to end by themselves, each within
// `timeoutMs`; a failure shows what both printed.
::testing::AssertionResult finishRun(RunWithSimulator& session, int timeoutMs);

// What both printed, for failure messages.
std::string describeRun(const RunWithSimulator& session);
