#include "platform/WaitSignals.h"

namespace tovrin {

namespace {

sigset_t letThrough;
bool held = false;

}  // namespace

const sigset_t* holdWaitSignals() {
  if (!held) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    sigprocmask(SIG_BLOCK, &signals, &letThrough);
    held = true;
  }
  return &letThrough;
}

}  // namespace tovrin
