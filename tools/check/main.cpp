// tovrin-check: checks a preset file on the user's computer before it goes onto
// the camera's card, where the program only logs that it could not load it.

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "probe/SettingsDocument.h"
#include "TovrinVersion.h"
#include "tools/check/CheckConfig.h"
#include "tools/check/FileText.h"
#include "tools/check/Finding.h"
#include "tools/check/LineMap.h"
#include "tools/check/Summary.h"

namespace {

constexpr int kExitClean = 0;
constexpr int kExitErrors = 1;
constexpr int kExitUnreadable = 2;

const char kUsage[] =
    "Usage: tovrin-check [--quiet] [--camera SETTINGS] [FILE]\n"
    "\n"
    "Checks a tovrin preset file the way the program reads it. FILE defaults to\n"
    "tovrin.json in the current directory.\n"
    "\n"
    "Prints every finding as FILE:LINE:COLUMN: error|warning: message, in file order\n"
    "(COLUMN counts characters, as editors do), then, for each camera mode, its\n"
    "presets in the order a double switch steps through them, with the LED patterns\n"
    "each plays and the messages it sends.\n"
    "Errors are parts the program skips or cannot read; warnings are parts it uses\n"
    "differently from how they may look. Findings and presets both go to standard\n"
    "output, findings first; a file that cannot be read is reported on standard error.\n"
    "\n"
    "  -q, --quiet   print the findings only, not the presets\n"
    "  --camera SETTINGS\n"
    "                also check every setting change (msg_id 2) against the camera\n"
    "                that SETTINGS describes (what tovrin-probe printed on it): a\n"
    "                setting it lacks, a value it does not offer, a read-only setting\n"
    "  -h, --help    print this help\n"
    "      --version print the version\n"
    "\n"
    "Exit status: 0 no errors (warnings allowed), 1 errors, 2 FILE or SETTINGS cannot\n"
    "be read (each must be a regular file of at most 16 MiB) or the command line is\n"
    "wrong.\n";

int usageError(const std::string& problem) {
  std::cerr << "tovrin-check: " << problem << "\n" << kUsage;
  return kExitUnreadable;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = "tovrin.json";
  bool havePath = false;
  bool quiet = false;
  bool optionsEnded = false;
  std::string cameraPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && (arg == "-h" || arg == "--help")) {
      std::cout << kUsage;
      return kExitClean;
    }
    if (!optionsEnded && arg == "--version") {
      std::cout << "tovrin-check " TOVRIN_VERSION "\n";
      return kExitClean;
    }
    if (!optionsEnded && (arg == "-q" || arg == "--quiet")) {
      quiet = true;
    } else if (!optionsEnded && (arg == "--camera" || arg.rfind("--camera=", 0) == 0)) {
      if (arg == "--camera" && i + 1 == argc) return usageError("--camera needs a file");
      cameraPath = arg == "--camera" ? argv[++i] : arg.substr(std::strlen("--camera="));
      if (cameraPath.empty()) return usageError("--camera needs a file");
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return usageError("unknown option " + arg);
    } else if (havePath) {
      return usageError("only one FILE can be checked at a time");
    } else {
      path = arg;
      havePath = true;
    }
  }

  std::string text;
  std::string problem;
  if (!readFileText(path, text, problem)) {
    std::cerr << path << ": cannot read: " << problem << "\n";
    return kExitUnreadable;
  }

  std::vector<CameraSetting> camera;
  if (!cameraPath.empty()) {
    std::string cameraText;
    if (!readFileText(cameraPath, cameraText, problem) ||
        !readSettingsDocument(cameraText, camera, problem)) {
      std::cerr << cameraPath << ": cannot read the camera's settings: " << problem << "\n";
      return kExitUnreadable;
    }
  }

  const CheckedConfig checked = checkConfigText(text, cameraPath.empty() ? nullptr : &camera);
  const LineMap lines(text);
  for (const Finding& finding : checked.findings) {
    std::cout << formatFinding(path, lines, finding) << "\n";
  }
  if (checked.parsed && !quiet) {
    if (!checked.findings.empty()) std::cout << "\n";
    std::cout << describePresets(checked.root);
  }
  std::cout.flush();
  return hasErrors(checked.findings) ? kExitErrors : kExitClean;
}
