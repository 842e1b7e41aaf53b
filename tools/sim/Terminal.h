#pragma once

#include <string>

namespace tovrin::sim {

// The live view's terminal: keys arrive one at a time without echo, the view has
// the alternate screen to itself, and the terminal is put back as it was on
// every way out (normal end, stop signals through the session, exit(), a crash).
// Ctrl-C still raises SIGINT; Ctrl-Z is switched off, since a stopped simulator
// would leave the program blocked with nobody answering.
// Without `fullScreen` (a terminal that cannot place the cursor) the screen is
// left alone and only the keys are set up.
// False, with the reason in `problem`, when `inputFd` is no terminal it can set.
bool enterLiveTerminal(int inputFd, int outputFd, bool fullScreen, std::string& problem);
void leaveLiveTerminal();

struct TerminalSize {
  int columns;
  int rows;
};
TerminalSize terminalSize(int outputFd);

}  // namespace tovrin::sim
