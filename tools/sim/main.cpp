// tovrin-sim: a camera on the desk for tovrin. It plays the firmware's side of
// the JSON command service, shows the program's LEDs from its GPIO writes, and
// either follows a script (printing a timeline) or takes keys in a live view.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "TovrinVersion.h"
#include "tools/sim/CameraSession.h"
#include "tools/sim/ChildProcess.h"
#include "tools/sim/GpioFifo.h"
#include "tools/sim/Listener.h"
#include "tools/sim/LiveView.h"
#include "tools/sim/Options.h"
#include "tools/sim/PrivateFolder.h"
#include "tools/sim/Script.h"
#include "tools/sim/ScriptSource.h"
#include "tools/sim/SignalPipe.h"
#include "tools/sim/Terminal.h"
#include "tools/sim/TimelineSvg.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void complain(const std::string& problem) {
  std::fprintf(stderr, "tovrin-sim: %s\n", problem.c_str());
}

void printLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The script to play, or none in live mode; false (after saying why) for a script
// that cannot be read or has a bad line.
bool loadScript(const Options& options, bool live, std::vector<ScriptCommand>& commands) {
  std::string text;
  std::string name = "built-in script";
  if (options.scriptPath) {
    name = *options.scriptPath == "-" ? "standard input" : *options.scriptPath;
    std::string problem;
    if (!readScriptSource(*options.scriptPath, text, problem)) {
      complain(problem);
      return false;
    }
  } else if (!live) {
    text = defaultScriptText();
  }
  const ParsedScript script = parseScript(text);
  for (const std::string& warning : script.warnings) complain(name + ": " + warning);
  if (!script.error.empty()) {
    complain(name + ": " + script.error);
    return false;
  }
  commands = script.commands;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("tovrin-sim %s\n", TOVRIN_VERSION);
    return 0;
  }
  Options options;
  std::string problem;
  if (!parseOptions(argc, argv, options, problem)) {
    complain(problem);
    std::fputs(usageText(), stderr);
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(usageText(), stdout);
    return 0;
  }

  if (options.svgPath && !options.scriptPath) {
    complain("--svg needs --script");
    std::fputs(usageText(), stderr);
    return kExitUsage;
  }
  // Fail before the session rather than after it when the picture cannot go there.
  if (options.svgPath && !writeTimelineSvg(*options.svgPath, {}, "", problem)) {
    complain(problem);
    return kExitFailed;
  }

  const bool live = !options.scriptPath && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  SessionSetup setup;
  setup.live = live;
  if (!loadScript(options, live, setup.script)) return kExitUsage;
  setup.camera.mode = options.mode;
  if (options.cameraPath &&
      !loadCameraSettings(*options.cameraPath, setup.camera.settings, problem)) {
    complain(problem);
    return kExitUsage;
  }
  setup.camera.nextToken = options.firstToken;

  SignalPipe signals;
  if (!signals.install(problem)) {
    complain(problem);
    return kExitFailed;
  }
  setup.signals = &signals;

  // The FIFO exists and is held open before the program can start writing.
  PrivateFolder folder;
  std::optional<std::string> gpioPath = options.gpioPath;
  if (!gpioPath && !options.run.empty()) {
    if (!folder.create(problem)) {
      complain(problem);
      return kExitFailed;
    }
    gpioPath = folder.path() + "/" + kPreviewGpioFile;
  }
  GpioFifo gpio;
  if (gpioPath && !gpio.open(*gpioPath, problem)) {
    complain(problem);
    return kExitFailed;
  }
  setup.gpioFd = gpio.readFd();

  if (!listenOnCameraPort(setup.listenFd, problem)) {
    complain(problem);
    return kExitFailed;
  }
  setup.listeningSince = SimClock::now();
  if (!live)
    printLine(std::string("listening on ") + kCameraAddress + ":" + std::to_string(kCameraPort));

  ChildProcess program;
  if (!options.run.empty()) {
    if (!program.start(options.run, folder.path(), problem)) {
      complain(problem);
      close(setup.listenFd);
      return kExitFailed;
    }
    setup.program = &program;
  }

  LiveView view(STDOUT_FILENO);
  int status = 0;
  if (live) {
    setup.keysFd = STDIN_FILENO;
    if (!enterLiveTerminal(STDIN_FILENO, STDOUT_FILENO, problem)) {
      complain(problem);
      return kExitFailed;
    }
    CameraSession session(
        setup, [&view](const SimEvent& event) { view.onEvent(event); }, [&view] { view.redraw(); });
    view.watch(&session.status());
    view.redraw();
    status = session.run();
    leaveLiveTerminal();
  } else {
    std::vector<SimEvent> events;  // kept for --svg
    CameraSession session(
        setup,
        [&](const SimEvent& event) {
          printLine(timelineLine(event));
          if (options.svgPath) events.push_back(event);
        },
        [] {});
    status = session.run();
    if (options.svgPath &&
        !writeTimelineSvg(*options.svgPath, events, "tovrin-sim --script " + *options.scriptPath,
                          problem)) {
      complain(problem);
      status = kExitFailed;
    }
  }
  // The program is gone by now, so nothing can block on the FIFO any more.
  gpio.close();
  folder.remove();
  return status;
}
