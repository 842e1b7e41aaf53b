#pragma once

namespace tovrin {

// The camera program takes no arguments but the two that only print: --help and
// --version (-h, -V). Anything else is a usage error, so that a mistyped command
// never starts a second program that takes the session and sends presets.

// Exit statuses of the command line and the start-up checks before the run.
constexpr int kExitCommandLineDone = 0;
constexpr int kExitAlreadyRunning = 1;
constexpr int kExitUsage = 2;

// What main does with its arguments: run the program, or exit with `status`
// after the text has been printed.
struct CommandLineOutcome {
  bool run = true;
  int status = kExitCommandLineDone;
};

// Prints --help or --version to standard output, or a one-line usage error to
// standard error, and says whether to run. Touches nothing else.
CommandLineOutcome readCommandLine(int argc, const char* const* argv);

}  // namespace tovrin
