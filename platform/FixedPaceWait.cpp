#include <sys/select.h>
#include <time.h>

#include <cerrno>

#include "platform/CameraLink.h"
#include "platform/StopFlags.h"
#include "platform/WaitSignals.h"

namespace tovrin {

// The pace the loop kept before it slept until something was due, for the
// benchmark to set figures beside (tovrin-fixed-pace): at most 1 ms for the
// camera, then 500 us asleep, every pass, whatever is due. select with an fd_set,
// as that loop did, so that a pass costs what its pass cost; pselect, so that a
// stop or reload signal cuts the wait short as it does the loop's own.
LinkWait waitForCameraBytes(int link, int, bool toSend) {
  const sigset_t* letThrough = holdWaitSignals();
  if (stopRequested != 0 || reloadRequested != 0) return LinkWait::Interrupted;
  fd_set readable;
  fd_set writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  const bool watched = link >= 0 && link < FD_SETSIZE;
  if (watched) FD_SET(link, &readable);
  if (watched && toSend) FD_SET(link, &writable);
  const timespec limit{0, 1000000L};
  const int ready = pselect(link + 1, &readable, &writable, nullptr, &limit, letThrough);
  if (ready == -1) return errno == EINTR ? LinkWait::Interrupted : LinkWait::Failed;
  // The signals stay held in the sleep: one that lands there cuts the next wait
  // short at once.
  const timespec pause{0, 500000L};
  nanosleep(&pause, nullptr);
  if (ready == 0) return LinkWait::Nothing;
  return FD_ISSET(link, &readable) ? LinkWait::Readable : LinkWait::Writable;
}

}  // namespace tovrin
