/*
 * Gives a test both ends of a loopback connection: the constructor hands one descriptor to the
 * controller and keeps the other as the camera's. The reading helpers wait with a timeout before
 * every recv, so a silent peer ends the read instead of blocking the test.
 */
#include "tests/link/CameraPeer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/LoopbackPair.h"

ConnectedController::ConnectedController() {
  stopRequested = 0;
  // No presets unless a test sets them, whatever lies beside the test binary.
  controller.config = Json::Value();
  int programEnd = -1;
  if (connectLoopback(programEnd, camera)) controller.sock = programEnd;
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
  // With -1 stored, the destructor's call after a test's own hangUp closes nothing.
  camera = -1;
}

void writeAll(int fd, const std::string& bytes) { writeAllBytes(fd, bytes.data(), bytes.size()); }

bool waitReadable(int fd, int timeoutMs) { return readableWithin(fd, timeoutMs); }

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
  // The last chunk may carry the result past `size`; a close or a timeout leaves it shorter. The
  // timeout starts afresh at each wait.
  while (received.size() < size && waitReadable(fd, timeoutMs)) {
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.append(chunk, static_cast<std::size_t>(n));
  }
  return received;
}
