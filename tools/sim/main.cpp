// tovrin-sim: a camera on the desk for tovrin. It plays the firmware's side of
// the JSON command service, shows the program's LEDs from its GPIO writes, and
// either follows a script (printing a timeline) or takes keys in a live view.

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/cli/CommandLine.h"
#include "tools/sim/CameraSession.h"
#include "tools/sim/ChildProcess.h"
#include "tools/sim/GpioFifo.h"
#include "tools/sim/Listener.h"
#include "tools/sim/LiveView.h"
#include "tools/sim/Options.h"
#include "tools/sim/PrivateFolder.h"
#include "tools/sim/ProgramLog.h"
#include "tools/sim/Script.h"
#include "tools/sim/ScriptSource.h"
#include "tools/sim/SignalPipe.h"
#include "tools/sim/Terminal.h"
#include "tools/sim/TimelineSvg.h"
#include "tools/sim/Utf8Text.h"
#include "util/Version.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = tovrin::cli::kUsageMistakeStatus;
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

// The script to play, or none in live mode; false (after saying why) for a script
// that cannot be read or has bad lines.
bool loadScript(const Options& options, bool live, std::vector<ScriptCommand>& commands) {
  std::string text;
  std::string name = "built-in script";
  if (options.scriptPath) {
    name = *options.scriptPath == "-" ? "<stdin>" : *options.scriptPath;
    std::string problem;
    if (!readScriptSource(*options.scriptPath, text, problem)) {
      complain(problem);
      return false;
    }
  } else if (!live) {
    text = defaultScriptText();
  }
  const ParsedScript script = parseScript(text);
  for (const ScriptProblem& error : script.errors) {
    std::fprintf(stderr, "%s\n",
                 terminalCharacters(formatScriptProblem(name, error, "error")).c_str());
  }
  if (script.errorsLeftOut > 0) {
    complain(name + ": " + std::to_string(script.errorsLeftOut) + " more bad lines not shown");
  }
  if (!script.errors.empty()) return false;
  for (const ScriptProblem& warning : script.warnings) {
    std::fprintf(stderr, "%s\n",
                 terminalCharacters(formatScriptProblem(name, warning, "warning")).c_str());
  }
  commands = script.commands;
  return true;
}

// The preview build the simulator was built or installed with: beside it when
// installed, at the top of the build tree when built.
std::string bundledPreview() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "";
  std::string folder(self, static_cast<std::size_t>(length));
  folder.erase(folder.rfind('/'));
  for (const std::string& candidate :
       {folder + "/tovrin-preview", folder + "/../../tovrin-preview"}) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// With --config: PROGRAM and the preset file, copied side by side into the
// private folder, since the program reads tovrin.json from beside its own file.
bool placeProgramWithConfig(const Options& options, const PrivateFolder& folder,
                            std::vector<std::string>& run, std::string& problem) {
  if (run.empty()) {
    const std::string preview = bundledPreview();
    if (preview.empty()) {
      problem = "--config: no tovrin-preview found beside tovrin-sim; name the program to run";
      return false;
    }
    run.push_back(preview);
  }
  const std::string& program = run[0];
  const std::string name = program.substr(program.rfind('/') + 1);
  if (name == "tovrin.json" || name == kPreviewGpioFile) {
    problem = "--config: the program may not be called " + name;
    return false;
  }
  if (!folder.copyIn(program, name, true, problem) ||
      !folder.copyIn(*options.configPath, "tovrin.json", false, problem)) {
    return false;
  }
  run[0] = folder.path() + "/" + name;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("tovrin-sim %s\n", tovrin::kVersionText);
    return 0;
  }
  Options options;
  std::string problem;
  if (!parseOptions(argc, argv, options, problem)) return tovrin::cli::usageMistake(kTool, problem);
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
  if (!loadScript(options, live, setup.script)) return kExitUsage;
  setup.camera.mode = options.mode;
  if (options.cameraPath &&
      !loadCameraSettings(*options.cameraPath, setup.camera.settings, problem)) {
    complain(problem);
    return kExitUsage;
  }
  setup.camera.nextToken = options.firstToken;
  // The option over the camera's document, the question reading when neither says.
  if (setup.camera.settings.sessionSharing == "refusal") {
    setup.camera.reading = SessionReading::Refusal;
  }
  if (options.reading) setup.camera.reading = *options.reading;
  if (setup.camera.settings.replyText == "compact") setup.camera.replies = ReplyStyle::Compact;
  if (options.replies) setup.camera.replies = *options.replies;
  setup.camera.answersOptions = setup.camera.settings.optionsQuery != "unknown";
  setup.camera.notifiesModeChange = setup.camera.settings.modeChange == "notified";

  SignalPipe signals;
  if (!signals.install(problem)) {
    complain(problem);
    return kExitFailed;
  }
  setup.signals = &signals;

  // The FIFO exists and is held open before the program can start writing.
  PrivateFolder folder;
  std::vector<std::string> run = options.run;
  std::optional<std::string> gpioPath = options.gpioPath;
  if ((!gpioPath && !run.empty()) || options.configPath) {
    if (!folder.create(problem)) {
      complain(problem);
      return kExitFailed;
    }
  }
  if (options.configPath && !placeProgramWithConfig(options, folder, run, problem)) {
    complain(problem);
    return kExitFailed;
  }
  if (!gpioPath && !run.empty()) gpioPath = folder.path() + "/" + kPreviewGpioFile;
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
  if (!run.empty()) {
    if (!program.start(run, folder.path(), problem)) {
      complain(problem);
      close(setup.listenFd);
      return kExitFailed;
    }
    setup.program = &program;
  }

  const LiveLook look = liveLookFor(std::getenv("NO_COLOR"), std::getenv("TERM"));
  LiveView view(STDOUT_FILENO, look);
  int status = 0;
  if (live) {
    setup.keysFd = STDIN_FILENO;
    if (!enterLiveTerminal(STDIN_FILENO, STDOUT_FILENO, look != LiveLook::Lines, problem)) {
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
    ProgramLogFilter readable;
    CameraSession session(
        setup,
        [&](const SimEvent& event) {
          const bool shown = event.kind != EventKind::Log || readable.shows(event.text);
          if (shown || options.fullLog) printLine(timelineLine(event));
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
