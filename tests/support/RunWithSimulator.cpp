/*
 * Starts the simulator and then the program under test in one session folder, and waits for both
 * to end. startRun() installs a fresh copy and passes it to startRunWith(), which does the
 * starting for both. The session owns the two processes, so a start that fails halfway leaves the
 * simulator to be killed when the session goes away.
 */
#include "tests/support/RunWithSimulator.h"

#include "tests/support/ProgramUnderTest.h"

::testing::AssertionResult startRun(RunWithSimulator& session,
                                    const std::optional<std::string>& config,
                                    const std::string& script,
                                    const std::vector<std::string>& simArguments) {
  if (session.dir.path().empty()) return ::testing::AssertionFailure() << "no temporary folder";
  const std::string exe = installProgram(session.dir, config);
  if (exe.empty()) return ::testing::AssertionFailure() << "cannot copy " << exeUnderTest();
  return startRunWith(session, exe, script, simArguments);
}

::testing::AssertionResult startRunWith(RunWithSimulator& session, const std::string& exe,
                                        const std::string& script,
                                        const std::vector<std::string>& simArguments) {
  session.exe = exe;
  // The simulator has to be listening first, or the program's first connect could find nobody
  // there.
  if (!startSimulator(session.sim, session.dir, script, simArguments)) {
    return ::testing::AssertionFailure()
           << "the simulator " << simulatorExe() << " did not start listening:\n"
           << session.sim.output();
  }
  // The session folder is the working folder even when `exe` lies elsewhere.
  if (!session.program.start(commandFor(session.exe), session.dir.path())) {
    return ::testing::AssertionFailure() << "cannot start " << session.exe;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult finishRun(RunWithSimulator& session, int timeoutMs) {
  const bool programEnded = session.program.waitForExit(timeoutMs);
  // Waited for even if the program was killed, so the report has the output of both; the call can
  // take twice `timeoutMs` or a little more.
  const bool simEnded = session.sim.waitForExit(timeoutMs);
  if (programEnded && simEnded) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << (programEnded ? "" : "the program did not end and was killed; ")
         << (simEnded ? "" : "the simulator did not end and was killed; ") << "\n"
         << describeRun(session);
}

std::string describeRun(const RunWithSimulator& session) {
  return "--- program (" + session.program.statusText() + "):\n" + session.program.output() +
         "--- simulator (" + session.sim.statusText() + "):\n" + session.sim.output();
}
