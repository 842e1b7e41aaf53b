#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/CameraLink.h"
#include "platform/StopFlags.h"

namespace {

constexpr uint16_t kCameraPort = 7878;
constexpr const char* kCameraAddress = "127.0.0.1";

// How long a send the camera is not reading waits before it looks at the stop
// flag again: a stop that lands just before a wait begins is seen this late.
constexpr int kStopCheckMs = 50;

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

LinkWait waitForCameraBytes(int link) {
  fd_set readable;
  FD_ZERO(&readable);
  if (link >= 0 && link < FD_SETSIZE) FD_SET(link, &readable);
  timeval limit;
  limit.tv_sec = 0;
  limit.tv_usec = 1000;
  const int ready = select(link + 1, &readable, nullptr, nullptr, &limit);
  if (ready == -1) return errno == EINTR ? LinkWait::Interrupted : LinkWait::Failed;
  return ready == 0 ? LinkWait::Nothing : LinkWait::Readable;
}

long receiveCameraBytes(int link, char* into, std::size_t size) {
  return static_cast<long>(recv(link, into, size, 0));
}

// Goes on after a partial send or an interrupted one until a stop is asked for:
// a camera that stopped reading must not hold the program past its stop signal.
// A closed peer must not raise SIGPIPE, which would end the process.
void sendCameraBytes(int link, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size() && stopRequested == 0) {
    const ssize_t n =
        send(link, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable{link, POLLOUT, 0};
      poll(&writable, 1, kStopCheckMs);
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

void pauseAfterPass() { usleep(500); }
