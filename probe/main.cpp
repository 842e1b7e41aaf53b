// tovrin-probe: run once on the camera, it asks the camera's command service which
// settings it has and which values each takes, and prints them as a camera
// settings document, for tovrin-check --camera and tovrin-sim --camera on the desk.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "probe/Probe.h"
#include "probe/ProbeLink.h"
#include "probe/SettingsDocument.h"
#include "util/Version.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void printUsage(std::FILE* to) {
  std::fprintf(to,
               "Usage: tovrin-probe [-h | --help | -V | --version]\n"
               "\n"
               "Asks the camera's command service on 127.0.0.1:7878 for its settings: takes a\n"
               "session, lists every setting with its current value, whether it can be set and\n"
               "the values it takes, and ends the session. It changes no setting.\n"
               "Prints one JSON document (format \"%s\", version %d) on standard\n"
               "output, for tovrin-check --camera FILE and tovrin-sim --camera FILE. Run it on\n"
               "the camera while no other client (the phone app) holds the session:\n"
               "\n"
               "  /mnt/card/tovrin-probe > /mnt/card/camera-settings.json\n"
               "\n"
               "A camera that stops answering is given up on after %d s for one reply, %d s in\n"
               "all.\n"
               "\n"
               "Exit status: 0 the document was printed; 1 the camera could not be asked (one\n"
               "line on standard error says why, and nothing is printed on standard output); 2\n"
               "the command line is wrong.\n",
               kSettingsFormat, kSettingsVersion, static_cast<int>(kReplyWait.count()),
               static_cast<int>(kProbeWait.count()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string arg = argv[1];
    if (argc == 2 && (arg == "-h" || arg == "--help")) {
      printUsage(stdout);
      return kExitDone;
    }
    if (argc == 2 && (arg == "-V" || arg == "--version")) {
      std::printf("tovrin-probe %s\n", kVersionText);
      return kExitDone;
    }
    std::fprintf(stderr, "tovrin-probe: unexpected argument %s\n", argc == 2 ? argv[1] : argv[2]);
    printUsage(stderr);
    return kExitUsage;
  }

  std::vector<CameraSetting> settings;
  std::string problem;
  if (!probeCamera(settings, problem)) {
    std::fprintf(stderr, "tovrin-probe: %s\n", problem.c_str());
    return kExitFailed;
  }
  // All at once, only now: a failure above leaves standard output empty.
  const std::string document = settingsDocument(settings);
  if (std::fwrite(document.data(), 1, document.size(), stdout) != document.size() ||
      std::fflush(stdout) != 0) {
    std::fprintf(stderr, "tovrin-probe: cannot write the document: %s\n", std::strerror(errno));
    return kExitFailed;
  }
  return kExitDone;
}
