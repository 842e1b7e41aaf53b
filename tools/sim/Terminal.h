#pragma once

// The live view's terminal: keys arrive one at a time without echo, the view has
// the alternate screen to itself, and the terminal is put back as it was on
// every way out (normal end, stop signals through the session, exit(), a crash).
// Ctrl-C still raises SIGINT; Ctrl-Z is switched off, since a stopped simulator
// would leave the program blocked with nobody answering.
bool enterLiveTerminal(int inputFd, int outputFd);
void leaveLiveTerminal();

struct TerminalSize {
  int columns;
  int rows;
};
TerminalSize terminalSize(int outputFd);
