#include "tests/link/CameraPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Connects two sockets through a listener on an ephemeral loopback port; false
// when any step fails.
bool connectPair(int& near, int& far) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) return false;
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bool ok = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener, 1) == 0 &&
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  if (ok) {
    near = socket(AF_INET, SOCK_STREAM, 0);
    ok = near >= 0 &&
         connect(near, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  if (ok) {
    far = accept(listener, nullptr, nullptr);
    ok = far >= 0;
  }
  close(listener);
  return ok;
}

}  // namespace

ConnectedController::ConnectedController() {
  stopRequested = 0;
  // No presets unless a test sets them, whatever lies beside the test binary.
  controller.config = Json::Value();
  int near = -1;
  int far = -1;
  if (connectPair(near, far)) {
    controller.sock = near;
    camera = far;
  } else {
    if (near >= 0) close(near);
    if (far >= 0) close(far);
  }
}

ConnectedController::~ConnectedController() {
  // The controller's destructor leaves the socket alone; the run loop would have
  // closed it.
  if (controller.sock >= 0) close(controller.sock);
  hangUp();
  stopRequested = 0;
}

void ConnectedController::hangUp() {
  if (camera >= 0) close(camera);
  camera = -1;
}

void writeAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

bool waitReadable(int fd, int timeoutMs) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, timeoutMs) == 1;
}

std::string readUntilQuiet(int fd, int quietMs) {
  std::string received;
  char chunk[65536];
  while (waitReadable(fd, quietMs)) {
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.append(chunk, static_cast<std::size_t>(n));
  }
  return received;
}

std::string readBytes(int fd, std::size_t size, int timeoutMs) {
  std::string received;
  char chunk[65536];
  while (received.size() < size && waitReadable(fd, timeoutMs)) {
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.append(chunk, static_cast<std::size_t>(n));
  }
  return received;
}
