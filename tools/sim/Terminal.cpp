#include "tools/sim/Terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace tovrin::sim {

namespace {

// Alternate screen on, cursor hidden; and the way back.
const char kEnterScreen[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
const char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

bool gActive = false;
bool gFullScreen = false;
int gInputFd = -1;
int gOutputFd = -1;
termios gSaved{};

const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void writeAll(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t count = write(fd, text, size);
    if (count <= 0) return;
    text += count;
    size -= static_cast<std::size_t>(count);
  }
}

// Only async-signal-safe calls: this also runs from the crash handler.
void restore() {
  if (!gActive) return;
  gActive = false;
  // TCSAFLUSH also drops keys typed but not yet read, so they do not reach whatever reads the
  // terminal next.
  tcsetattr(gInputFd, TCSAFLUSH, &gSaved);
  if (gFullScreen) writeAll(gOutputFd, kLeaveScreen, sizeof kLeaveScreen - 1);
}

void onCrash(int signalNumber) {
  restore();
  // SA_RESETHAND put the default action back: this ends the process as it would have.
  raise(signalNumber);
}

}  // namespace

bool enterLiveTerminal(int inputFd, int outputFd, bool fullScreen, std::string& problem) {
  if (tcgetattr(inputFd, &gSaved) != 0) {
    problem = std::string("cannot set up the terminal for the live view: ") + std::strerror(errno);
    return false;
  }
  termios raw = gSaved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // Without IXON, Ctrl-S and Ctrl-Q arrive as keys instead of pausing output; without ICRNL, Enter
  // arrives as '\r'.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  // A read waits for one byte and then returns, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  if (tcsetattr(inputFd, TCSAFLUSH, &raw) != 0) {
    problem = std::string("cannot set up the terminal for the live view: ") + std::strerror(errno);
    return false;
  }

  gInputFd = inputFd;
  gOutputFd = outputFd;
  gFullScreen = fullScreen;
  // Set last: restore() relies on the saved settings and descriptors once this is true.
  gActive = true;
  // The handlers are set up once per process, so entering the live view again does not stack
  // further atexit calls.
  static bool registered = false;
  if (!registered) {
    std::atexit(leaveLiveTerminal);
    struct sigaction action {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signalNumber : kCrashSignals) sigaction(signalNumber, &action, nullptr);
    registered = true;
  }
  // sizeof counts the closing zero byte, which must not be sent.
  if (fullScreen) writeAll(outputFd, kEnterScreen, sizeof kEnterScreen - 1);
  return true;
}

void leaveLiveTerminal() { restore(); }

TerminalSize terminalSize(int outputFd) {
  winsize size{};
  // A terminal may report a size of zero, which is treated like a failed call: 80 by 24.
  if (ioctl(outputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    return TerminalSize{size.ws_col, size.ws_row};
  }
  return TerminalSize{80, 24};
}

}  // namespace tovrin::sim
