#include <poll.h>

#include <cerrno>

#include "platform/CameraLink.h"
#include "platform/StopFlags.h"
#include "platform/WaitSignals.h"

namespace tovrin {

// One ppoll until the next thing is due: the loop wakes only when it has
// something to do.
LinkWait waitForCameraBytes(int link, int timeoutMs, bool toSend) {
  const sigset_t* letThrough = holdWaitSignals();
  if (stopRequested != 0 || reloadRequested != 0) return LinkWait::Interrupted;
  pollfd camera{link, static_cast<short>(POLLIN | (toSend ? POLLOUT : 0)), 0};
  // With nothing due there is no limit: the camera's bytes or a signal end the
  // wait, and an idle program makes no system call until one does.
  const timespec limit{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
  const int ready = ppoll(&camera, 1, timeoutMs < 0 ? nullptr : &limit, letThrough);
  if (ready == -1) return errno == EINTR ? LinkWait::Interrupted : LinkWait::Failed;
  if (ready == 0) return LinkWait::Nothing;
  if ((camera.revents & POLLNVAL) != 0) return LinkWait::Failed;
  return (camera.revents & (POLLIN | POLLHUP | POLLERR)) != 0 ? LinkWait::Readable
                                                              : LinkWait::Writable;
}

}  // namespace tovrin
