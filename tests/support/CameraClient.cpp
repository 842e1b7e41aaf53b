#include "tests/support/CameraClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "tests/support/LoopbackPair.h"

namespace tovrin {

namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Never negative, because poll() would take that as no time limit.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

CameraClient::~CameraClient() { close(); }

bool CameraClient::connect() {
  fd_ = connectToLoopback(7878);
  return fd_ >= 0;
}

bool CameraClient::send(const std::string& bytes) { return writeAll(fd_, bytes); }

std::string CameraClient::receive(std::size_t expected, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string received;
  while (received.size() < expected && !ended_) {
    pollfd fd{fd_, POLLIN, 0};
    // A timeout or a poll() error stops here with ended_ unchanged, and the bytes so far are
    // returned.
    if (poll(&fd, 1, msLeft(deadline)) <= 0) break;
    char buffer[4096];
    const ssize_t count = recv(fd_, buffer, sizeof buffer, 0);
    if (count > 0) {
      received.append(buffer, static_cast<std::size_t>(count));
    } else {
      ended_ = true;
      reset_ = count < 0 && errno == ECONNRESET;
    }
  }
  return received;
}

void CameraClient::close() {
  if (fd_ >= 0) ::close(fd_);
  // Lets the destructor run after an explicit close().
  fd_ = -1;
}

}  // namespace tovrin
