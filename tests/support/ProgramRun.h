#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/Simulator.h"
#include "tests/support/TempFolder.h"

namespace tovrin {

// One run of the program under test, in a folder of its own. What it runs
// against depends on how it was started (ProgramStart): the simulator (`sim`),
// a camera the test plays by hand (`camera`), or nothing listening at all.
struct ProgramRun {
  ProgramRun() = default;
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Closes the camera's end, as a camera that hangs up.
  void hangUp();

  std::vector<TimelineEntry> timeline() const { return parseTimeline(sim.lines()); }

  TempFolder dir;
  std::string exe;  // the program that was started
  Process sim;
  Process program;
  int camera = -1;  // the camera's end of the connection, when the test plays it
};

// The one way a test starts the program: say what differs from a copy of the
// executable under test (TOVRIN_EXE, through TOVRIN_RUNNER) in the run's folder,
// with no configuration and nothing listening on 127.0.0.1:7878, then start it:
//   ASSERT_TRUE(ProgramStart().config(sampleConfig()).simulator(script).in(session));
class ProgramStart {
 public:
  // tovrin.json beside the copy; none when `text` is empty.
  ProgramStart& config(const std::optional<std::string>& text);
  // A copy of `exe` named `name` instead of the executable under test.
  ProgramStart& copyOf(const std::string& exe, const std::string& name);
  // Starts `exe`, already in place (a link, a mounted card), instead of a copy.
  ProgramStart& installed(const std::string& exe);
  // Runs the program in `workDir` instead of the run's folder.
  ProgramStart& from(const std::string& workDir);
  // Words before the command that starts the program (env, prlimit, a shell).
  ProgramStart& through(const std::vector<std::string>& words);
  // Starts the program with `words` in front instead of TOVRIN_RUNNER's.
  ProgramStart& runner(const std::vector<std::string>& words);
  // The program's own arguments, after it on its command line.
  ProgramStart& arguments(const std::vector<std::string>& words);

  // Against the simulator playing `script`, with `arguments` after it; the
  // program starts once the simulator listens.
  ProgramStart& simulator(const std::string& script,
                          const std::vector<std::string>& arguments = {});
  // The simulator watches the program's pin writes in the file at `path`.
  ProgramStart& gpio(const std::string& path);
  // The simulator starts the program itself (its --run) instead of the test.
  ProgramStart& startedBySimulator();

  // Against a camera the test plays: accepts the program's connection (received
  // into about `receiveBuffer` bytes; 0: the system's default) and reads up to
  // its token request.
  ProgramStart& handPlayedCamera(int receiveBuffer = 0);

  // Installs the program and starts it, and the simulator or camera before it.
  ::testing::AssertionResult in(ProgramRun& run) const;

 private:
  std::vector<std::string> programCommand(const std::string& exe) const;
  ::testing::AssertionResult acceptCamera(ProgramRun& run, int listener) const;

  std::optional<std::string> config_;
  std::string copyOf_;
  std::string copyName_ = "tovrin";
  std::string installed_;
  std::optional<std::string> workDir_;
  std::vector<std::string> through_;
  std::optional<std::vector<std::string>> runner_;
  std::vector<std::string> arguments_;
  std::optional<std::string> script_;
  std::vector<std::string> simArguments_;
  bool startedBySimulator_ = false;
  bool handPlayed_ = false;
  int receiveBuffer_ = 0;
};

// Waits for the program and then the simulator to end by themselves, each within
// `timeoutMs`; a failure shows what both printed.
::testing::AssertionResult finishRun(ProgramRun& run, int timeoutMs);

// What both printed, for failure messages.
std::string describeRun(const ProgramRun& run);

}  // namespace tovrin
