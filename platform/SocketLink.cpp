#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/CameraLink.h"
#include "platform/StopFlags.h"
#include "platform/WaitSignals.h"

namespace tovrin {

namespace {

constexpr uint16_t kCameraPort = 7878;
constexpr const char* kCameraAddress = "127.0.0.1";

// connect(2) as a blocking socket makes it, with no time limit, but waiting in
// ppoll with the stop signals let through: the program holds them off
// everywhere else (platform/WaitSignals.h), and a camera service whose backlog
// is full would otherwise keep a stop waiting for minutes. A reload waits on.
// Leaves the socket blocking, as it was; sets errno when it fails.
bool connectWaitingForStop(int sock, const sockaddr_in& address) {
  const int flags = fcntl(sock, F_GETFL);
  if (flags == -1 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) == -1) return false;
  int error = 0;
  if (connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
    error = errno;
  }
  const sigset_t* letThrough = holdWaitSignals();
  while (error == EINPROGRESS) {
    if (stopRequested != 0) {
      error = EINTR;
      break;
    }
    pollfd connecting{sock, POLLOUT, 0};
    const int ready = ppoll(&connecting, 1, nullptr, letThrough);
    if (ready == -1 && errno == EINTR) continue;
    socklen_t length = sizeof error;
    if (ready == -1) {
      error = errno;
    } else if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &length) == -1) {
      error = errno;
    }
  }
  // A reset comes only after the handshake: the camera took the connection and
  // hung up before this wait woke (a slow start, under valgrind say). A blocking
  // connect would have succeeded, and so does this: what the camera sent first
  // is still there to read, then the end of the connection.
  if (error == ECONNRESET) error = 0;
  fcntl(sock, F_SETFL, flags);
  errno = error;
  return error == 0;
}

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
  if (!connectWaitingForStop(sock, address)) {
    const int error = errno;
    close(sock);
    errno = error;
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

void pauseAfterPresetCommand() { usleep(100); }

}  // namespace tovrin
