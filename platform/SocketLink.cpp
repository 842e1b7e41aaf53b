#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/CameraLink.h"
#include "platform/StopFlags.h"

namespace {

constexpr uint16_t kCameraPort = 7878;
constexpr const char* kCameraAddress = "127.0.0.1";

}  // namespace

int openCameraLink(bool& created) {
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons(kCameraPort);
  address.sin_addr.s_addr = inet_addr(kCameraAddress);

  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  created = sock >= 0;
  if (!created) return -1;
  if (connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
    close(sock);
    return -1;
  }
  // A preset's commands go out back to back; without this the second one waits
  // for the camera's delayed acknowledgement of the first, some 40 ms.
  const int noDelay = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  return sock;
}

void closeCameraLink(int link) {
  shutdown(link, SHUT_RD);
  close(link);
}

// The stop and reload signals are held off from the first wait on, for good, and
// let through only inside ppoll, which swaps the mask in and out atomically: one
// that lands while a pass works stays pending and cuts the next wait short at
// once, instead of leaving the loop asleep until its next due time. Held once,
// not around each wait: two mask changes a pass cost more than the idle pass's
// own work on a 64-bit camera.
LinkWait waitForCameraBytes(int link, int timeoutMs, bool toSend) {
  static sigset_t letThrough;
  static bool held = false;
  if (!held) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    sigprocmask(SIG_BLOCK, &signals, &letThrough);
    held = true;
  }
  if (stopRequested != 0 || reloadRequested != 0) return LinkWait::Interrupted;
  pollfd camera{link, static_cast<short>(POLLIN | (toSend ? POLLOUT : 0)), 0};
  const timespec limit{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
  const int ready = ppoll(&camera, 1, &limit, &letThrough);
  if (ready == -1) return errno == EINTR ? LinkWait::Interrupted : LinkWait::Failed;
  if (ready == 0) return LinkWait::Nothing;
  if ((camera.revents & POLLNVAL) != 0) return LinkWait::Failed;
  return (camera.revents & (POLLIN | POLLHUP | POLLERR)) != 0 ? LinkWait::Readable
                                                              : LinkWait::Writable;
}

long receiveCameraBytes(int link, char* into, std::size_t size) {
  return static_cast<long>(recv(link, into, size, 0));
}

// Never waits: a camera that stopped reading must not hold the loop. A closed
// peer must not raise SIGPIPE, which would end the process.
long sendCameraBytes(int link, const char* bytes, std::size_t size) {
  const ssize_t n = send(link, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n >= 0) return static_cast<long>(n);
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}
