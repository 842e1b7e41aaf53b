#include "app/HelpAndVersion.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "util/Escaped.h"
#include "util/Version.h"

// The desk's preview build names itself.
#ifndef TOVRIN_PROGRAM_NAME
#define TOVRIN_PROGRAM_NAME "tovrin"
#endif

namespace tovrin {

namespace {

bool is(const char* arg, const char* shortForm, const char* longForm) {
  return std::strcmp(arg, shortForm) == 0 || std::strcmp(arg, longForm) == 0;
}

void printHelp() {
  std::fputs(
      "Usage: tovrin [-h | --help | -V | --version]\n"
      "\n"
      "Runs on the camera, started once from its start-up script. Reads tovrin.json\n"
      "from its own folder, connects to the camera's command service on\n"
      "127.0.0.1:7878 and turns the mode switch into a preset selector: a single\n"
      "switch applies the current preset of the new mode again, a double switch steps\n"
      "on to the next one. Logs every step to standard output:\n"
      "\n"
      "  (sleep 10; /mnt/card/tovrin > /mnt/card/tovrin.log 2>&1) &\n"
      "\n"
      "SIGHUP reads tovrin.json again; SIGTERM or SIGINT stops it. Only one runs at a\n"
      "time: a second one exits at once, before it connects.\n"
      "\n"
      "Exit status: 0 after a run or --help/--version; 1 another tovrin is already\n"
      "running; 2 the command line is wrong.\n",
      stdout);
}

}  // namespace

CommandLineOutcome readCommandLine(int argc, const char* const* argv) {
  if (argc <= 1) return {};
  if (argc == 2 && is(argv[1], "-h", "--help")) {
    printHelp();
    std::fflush(stdout);
    return {false, kExitCommandLineDone};
  }
  if (argc == 2 && is(argv[1], "-V", "--version")) {
    std::printf(TOVRIN_PROGRAM_NAME " %s\n", kVersionText);
    std::fflush(stdout);
    return {false, kExitCommandLineDone};
  }
  // The first word that has no place: after --help or --version, the one that
  // follows it.
  const bool printsFirst = is(argv[1], "-h", "--help") || is(argv[1], "-V", "--version");
  // Shown as the checker shows a file's name: a control byte in it would act on
  // the terminal, and "\\" and \xNN read back as the argument's bytes.
  const std::string unexpected = escaped(printsFirst ? argv[2] : argv[1], "\\", false);
  std::fprintf(stderr,
               "tovrin: unexpected argument %s (usage: tovrin [--help | --version]); nothing "
               "was started\n",
               unexpected.c_str());
  return {false, kExitUsage};
}

}  // namespace tovrin
