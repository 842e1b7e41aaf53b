#include "tests/support/ProgramRun.h"

#include <unistd.h>

#include "tests/support/Files.h"
#include "tests/support/LoopbackPair.h"
#include "tests/support/ProgramUnderTest.h"

namespace tovrin {

ProgramRun::~ProgramRun() { hangUp(); }

void ProgramRun::hangUp() {
  // Resetting the descriptor to -1 makes a second call harmless, as when a test hangs up and the
  // destructor follows.
  if (camera >= 0) close(camera);
  camera = -1;
}

ProgramStart& ProgramStart::config(const std::optional<std::string>& text) {
  config_ = text;
  return *this;
}

ProgramStart& ProgramStart::copyOf(const std::string& exe, const std::string& name) {
  copyOf_ = exe;
  copyName_ = name;
  return *this;
}

ProgramStart& ProgramStart::installed(const std::string& exe) {
  installed_ = exe;
  return *this;
}

ProgramStart& ProgramStart::from(const std::string& workDir) {
  workDir_ = workDir;
  return *this;
}

ProgramStart& ProgramStart::through(const std::vector<std::string>& words) {
  through_ = words;
  return *this;
}

ProgramStart& ProgramStart::runner(const std::vector<std::string>& words) {
  runner_ = words;
  return *this;
}

ProgramStart& ProgramStart::arguments(const std::vector<std::string>& words) {
  arguments_ = words;
  return *this;
}

ProgramStart& ProgramStart::simulator(const std::string& script,
                                      const std::vector<std::string>& arguments) {
  script_ = script;
  // Appended rather than assigned, so words added by an earlier gpio() call are kept.
  simArguments_.insert(simArguments_.end(), arguments.begin(), arguments.end());
  return *this;
}

ProgramStart& ProgramStart::gpio(const std::string& path) {
  simArguments_.push_back("--gpio");
  simArguments_.push_back(path);
  return *this;
}

ProgramStart& ProgramStart::startedBySimulator() {
  startedBySimulator_ = true;
  return *this;
}

ProgramStart& ProgramStart::handPlayedCamera(int receiveBuffer) {
  handPlayed_ = true;
  receiveBuffer_ = receiveBuffer;
  return *this;
}

std::vector<std::string> ProgramStart::programCommand(const std::string& exe) const {
  std::vector<std::string> command = through_;
  // An empty list given to runner() still counts as set and starts the program with no runner,
  // whatever TOVRIN_RUNNER says.
  const std::vector<std::string> runner = runner_ ? *runner_ : runnerPrefix();
  command.insert(command.end(), runner.begin(), runner.end());
  // With through {"env", "A=1"}, runner {"qemu-arm"} and argument "x", the command is: env A=1
  // qemu-arm <exe> x.
  command.push_back(exe);
  command.insert(command.end(), arguments_.begin(), arguments_.end());
  return command;
}

::testing::AssertionResult ProgramStart::in(ProgramRun& run) const {
  if (run.dir.path().empty()) return ::testing::AssertionFailure() << "no temporary folder";
  // An installed program is used where it stands, so config_ and copyName_ play no part on this
  // path.
  if (!installed_.empty()) {
    run.exe = installed_;
  } else {
    const std::string exe = copyOf_.empty() ? exeUnderTest() : copyOf_;
    run.exe = installCopy(run.dir, exe, copyName_, config_);
    if (run.exe.empty()) return ::testing::AssertionFailure() << "cannot copy " << exe;
  }
  const std::vector<std::string> command = programCommand(run.exe);

  if (script_) {
    // in() is const, so the extra words go into a copy and the same ProgramStart can be used
    // again.
    std::vector<std::string> arguments = simArguments_;
    if (startedBySimulator_) {
      // The command goes last, after the script's other arguments, so its words are not mixed with
      // them.
      arguments.push_back("--run");
      arguments.insert(arguments.end(), command.begin(), command.end());
    }
    if (!startSimulator(run.sim, run.dir, *script_, arguments)) {
      return ::testing::AssertionFailure()
             << "the simulator " << simulatorExe() << " did not start listening:\n"
             << run.sim.output();
    }
    // Here the program is the simulator's child, so run.program stays unstarted and its output is
    // not caught there.
    if (startedBySimulator_) return ::testing::AssertionSuccess();
  }
  // Listening before the program starts, so its first connect finds the camera.
  const int listener = handPlayed_ ? listenOnLoopback(7878, receiveBuffer_) : -1;
  if (handPlayed_ && listener < 0) {
    return ::testing::AssertionFailure() << "cannot listen on 127.0.0.1:7878";
  }
  // The run's folder is used only when from() was not called; an empty text given to from() means
  // the test's own folder.
  if (!run.program.start(command, workDir_ ? *workDir_ : run.dir.path())) {
    // Until acceptCamera() takes the listener over, each failure after opening it has to close it
    // here.
    if (listener >= 0) close(listener);
    return ::testing::AssertionFailure() << "cannot start " << run.exe;
  }
  if (!handPlayed_) return ::testing::AssertionSuccess();
  return acceptCamera(run, listener);
}

::testing::AssertionResult ProgramStart::acceptCamera(ProgramRun& run, int listener) const {
  // The limit is 10 s, or 40 s when a runner is set.
  run.camera = acceptWithin(listener, scaledMs(10000));
  // The listener is done with whether or not a connection came; the accepted one belongs to `run`,
  // which closes it in hangUp().
  close(listener);
  if (run.camera < 0) {
    return ::testing::AssertionFailure() << "the program never connected\n" << run.program.output();
  }
  if (!readUntilSeen(run.camera, "\"msg_id\" : 257", scaledMs(5000))) {
    return ::testing::AssertionFailure() << "no token request came\n" << run.program.output();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult finishRun(ProgramRun& run, int timeoutMs) {
  const bool programEnded = run.program.waitForExit(timeoutMs);
  // The simulator is waited for even when the program had to be killed, so both are reaped and
  // their output collected before the report. The two limits add up.
  const bool simEnded = run.sim.waitForExit(timeoutMs);
  if (programEnded && simEnded) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << (programEnded ? "" : "the program did not end and was killed; ")
         << (simEnded ? "" : "the simulator did not end and was killed; ") << "\n"
         << describeRun(run);
}

std::string describeRun(const ProgramRun& run) {
  return "--- program (" + run.program.statusText() + "):\n" + run.program.output() +
         "--- simulator (" + run.sim.statusText() + "):\n" + run.sim.output();
}

}  // namespace tovrin
