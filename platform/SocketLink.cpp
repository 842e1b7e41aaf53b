#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/CameraLink.h"

namespace tovrin {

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
