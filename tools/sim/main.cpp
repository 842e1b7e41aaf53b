// tovrin-sim: a camera on the desk for tovrin. It plays the firmware's side of
// the JSON command service, shows the program's LEDs from its GPIO writes, and
// either follows a script (printing a timeline) or takes keys in a live view.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/cli/OptionTable.h"
#include "tools/sim/ChildProcess.h"
#include "tools/sim/DeskSession.h"
#include "tools/sim/GpioFifo.h"
#include "tools/sim/Listener.h"
#include "tools/sim/LiveView.h"
#include "tools/sim/Options.h"
#include "tools/sim/PrivateFolder.h"
#include "tools/sim/ProgramPlace.h"
#include "tools/sim/ScriptSource.h"
#include "tools/sim/SignalPipe.h"
#include "tools/sim/Terminal.h"
#include "tools/sim/camera/ProgramLog.h"
#include "tools/sim/camera/TimelineSvg.h"
#include "tools/sim/camera/Utf8Text.h"
#include "util/Version.h"

namespace tovrin::sim {

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = cli::kUsageMistakeStatus;
constexpr char kTool[] = "tovrin-sim";

// A problem may quote a script line, a file's name or a camera's setting: what
// would act on the terminal is shown escaped.
void complain(const std::string& problem) {
  std::fprintf(stderr, "tovrin-sim: %s\n", terminalCharacters(problem).c_str());
}

void printLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// What the session runs on besides the camera, held until it is over: the
// signals as bytes on a pipe, the private folder, the GPIO FIFO (in the folder
// unless --gpio names one) and the program started.
struct Desk {
  SignalPipe signals;
  PrivateFolder folder;
  GpioFifo gpio;
  ChildProcess program;
};

// Sets up `desk` and the descriptors of `setup` in the order the program needs:
// the FIFO exists and is held open before the program can start writing, and the
// camera listens before the program can connect. False, with the reason in
// `problem`, when a step cannot be made.
bool setUpDesk(const Options& options, Desk& desk, SessionSetup& setup, std::string& problem) {
  if (!desk.signals.install(problem)) return false;
  setup.signals = &desk.signals;

  std::vector<std::string> run = options.run;
  std::optional<std::string> gpioPath = options.gpioPath;
  if (!placeProgram(options, desk.folder, run, gpioPath, problem)) return false;
  if (gpioPath && !desk.gpio.open(*gpioPath, problem)) return false;
  setup.gpioFd = desk.gpio.readFd();

  if (!listenOnCameraPort(setup.listenFd, problem)) return false;
  setup.listeningSince = SimClock::now();
  if (!setup.live)
    printLine(std::string("listening on ") + kCameraAddress + ":" + std::to_string(kCameraPort));

  if (!run.empty()) {
    if (!desk.program.start(run, desk.folder.path(), problem)) {
      close(setup.listenFd);
      return false;
    }
    setup.program = &desk.program;
  }
  return true;
}

// The session on the terminal, with keys; false when the terminal cannot be set.
bool runLive(SessionSetup& setup, int& status) {
  const LiveLook look = liveLookFor(std::getenv("NO_COLOR"), std::getenv("TERM"));
  LiveView view(STDOUT_FILENO, look);
  setup.keysFd = STDIN_FILENO;
  std::string problem;
  if (!enterLiveTerminal(STDIN_FILENO, STDOUT_FILENO, look != LiveLook::Lines, problem)) {
    complain(problem);
    return false;
  }
  DeskSession session(
      setup, [&view](const SimEvent& event) { view.onEvent(event); }, [&view] { view.redraw(); });
  view.watch(&session.status());
  view.redraw();
  status = session.run();
  leaveLiveTerminal();
  return true;
}

// The session of a script, its timeline on standard output and, with --svg, in
// a picture.
int runScripted(const SessionSetup& setup, const Options& options) {
  std::vector<SimEvent> events;  // kept for --svg
  ProgramLogFilter readable;
  DeskSession session(
      setup,
      [&](const SimEvent& event) {
        const bool shown = event.kind != EventKind::Log || readable.shows(event.text);
        if (shown || options.fullLog) printLine(timelineLine(event));
        if (options.svgPath) events.push_back(event);
      },
      [] {});
  int status = session.run();
  std::string problem;
  if (options.svgPath && !writeTimelineSvg(*options.svgPath, events,
                                           "tovrin-sim --script " + *options.scriptPath, problem)) {
    complain(problem);
    status = kExitFailed;
  }
  return status;
}

int simulate(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("tovrin-sim %s\n", tovrin::kVersionText);
    return 0;
  }
  Options options;
  std::string problem;
  if (!parseOptions(argc, argv, options, problem)) return cli::usageMistake(kTool, problem);
  if (options.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s %s\n", kTool, tovrin::kVersionText);
    return 0;
  }
  // Fail before the session rather than after it when the picture cannot go there.
  if (options.svgPath && !writeTimelineSvg(*options.svgPath, {}, "", problem)) {
    complain(problem);
    return kExitFailed;
  }

  const bool live = !options.scriptPath && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  SessionSetup setup;
  setup.live = live;
  if (!loadScript(options.scriptPath, live, setup.script)) return kExitUsage;
  if (!cameraFromOptions(options, setup.camera, problem)) {
    complain(problem);
    return kExitUsage;
  }

  Desk desk;
  if (!setUpDesk(options, desk, setup, problem)) {
    complain(problem);
    return kExitFailed;
  }

  int status = 0;
  if (live) {
    if (!runLive(setup, status)) return kExitFailed;
  } else {
    status = runScripted(setup, options);
  }
  // The program is gone by now, so nothing can block on the FIFO any more.
  desk.gpio.close();
  desk.folder.remove();
  return status;
}

}  // namespace

}  // namespace tovrin::sim

int main(int argc, char** argv) { return tovrin::sim::simulate(argc, argv); }
