#include "tools/sim/ClientConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tovrin::sim {

namespace {

// Reading what is left when the simulator closes: enough for anything the
// program could have in flight, bounded so a flood cannot hold the close.
constexpr std::size_t kDrainLimitBytes = 1 << 20;

constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

ClientConnection::ClientConnection(ClientConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      framer_(std::move(other.framer_)),
      unsent_(std::move(other.unsent_)) {}

ClientConnection& ClientConnection::operator=(ClientConnection&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    framer_ = std::move(other.framer_);
    unsent_ = std::move(other.unsent_);
  }
  return *this;
}

ClientConnection::Read ClientConnection::receive(std::vector<Frame>& frames) {
  char buffer[kReadChunk];
  const ssize_t count = recv(fd_, buffer, sizeof buffer, 0);
  if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    return Read::Nothing;
  }
  if (count <= 0) return Read::Closed;
  framer_.feed(buffer, static_cast<std::size_t>(count), frames);
  return Read::Frames;
}

void ClientConnection::send(const std::string& text) {
  unsent_ += text;
  flush();
}

void ClientConnection::flush() {
  while (!unsent_.empty()) {
    const ssize_t count = ::send(fd_, unsent_.data(), unsent_.size(), MSG_NOSIGNAL);
    if (count > 0) {
      unsent_.erase(0, static_cast<std::size_t>(count));
      continue;
    }
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (count < 0 && errno == EINTR) continue;
    // The client is gone; reading will tell, and nothing more can be sent.
    unsent_.clear();
    return;
  }
}

void ClientConnection::drainAndClose(bool reset, std::vector<Frame>& frames) {
  // Unread bytes in the socket would turn a normal close into a reset, and what
  // the client sent last belongs in the timeline anyway.
  std::size_t drained = 0;
  char buffer[kReadChunk];
  while (drained < kDrainLimitBytes) {
    const ssize_t count = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (count <= 0) break;
    framer_.feed(buffer, static_cast<std::size_t>(count), frames);
    drained += static_cast<std::size_t>(count);
  }
  framer_.finish(frames);
  flush();
  if (reset) {
    const linger abortive{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  }
  close();
}

void ClientConnection::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  unsent_.clear();
}

}  // namespace tovrin::sim
