#include "platform/Signals.h"

#include <signal.h>

#include "platform/StopFlags.h"

namespace tovrin {

void handleStopSignal(int signalNumber) {
  if (signalNumber == SIGINT || signalNumber == SIGTERM) stopRequested = 1;
}

void handleReloadSignal(int) { reloadRequested = 1; }

void installSignalHandlers() {
  // Without SA_RESTART, so that a stop cuts short what waits (for a camera that
  // stopped reading, a log reader that did, a connection) instead of the kernel
  // restarting it. The program holds the signals off but where it waits
  // (platform/WaitSignals.h); the waits go on by themselves after an interruption
  // when no stop was asked for.
  struct sigaction stop {};
  stop.sa_handler = handleStopSignal;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = 0;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);

  // SIGHUP, which a lost remote session sends too, asks for a reload and never
  // ends the program. With SA_RESTART: it must not cut a log line or a send short.
  struct sigaction reload {};
  reload.sa_handler = handleReloadSignal;
  sigemptyset(&reload.sa_mask);
  reload.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &reload, nullptr);

  // A log reader that went away (`tovrin | logger` ending) must not end the
  // program: the write fails instead, and the line is dropped.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace tovrin
