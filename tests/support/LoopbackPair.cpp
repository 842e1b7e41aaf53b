#include "tests/support/LoopbackPair.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace tovrin {

bool connectLoopback(int& programEnd, int& cameraEnd) {
  programEnd = -1;
  cameraEnd = -1;
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) return false;
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below reads it back into the same address
  // for connect.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      listen(listener, 1) == 0 &&
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    programEnd = socket(AF_INET, SOCK_STREAM, 0);
    if (programEnd >= 0 &&
        connect(programEnd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      // One thread can play both ends, because the listen backlog completes the connect before
      // accept is called.
      cameraEnd = accept(listener, nullptr, nullptr);
    }
  }
  close(listener);
  if (programEnd >= 0 && cameraEnd >= 0) return true;
  // cameraEnd needs no close here: it is opened only once programEnd is connected, and with both
  // open the function has already returned.
  if (programEnd >= 0) close(programEnd);
  programEnd = -1;
  cameraEnd = -1;
  return false;
}

LoopbackPair::LoopbackPair() { connectLoopback(programEnd, cameraEnd); }

LoopbackPair::~LoopbackPair() {
  if (programEnd >= 0) close(programEnd);
  if (cameraEnd >= 0) close(cameraEnd);
}

int connectToLoopback(unsigned short port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

bool writeAll(int fd, const char* data, unsigned long size) {
  unsigned long written = 0;
  while (written < size) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // could end the test process. send may take only part of the data, hence the loop.
    const ssize_t n = send(fd, data + written, size - written, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<unsigned long>(n);
  }
  return true;
}

bool writeAll(int fd, const std::string& bytes) { return writeAll(fd, bytes.data(), bytes.size()); }

bool readableWithin(int fd, int timeoutMs) {
  pollfd entry{fd, POLLIN, 0};
  // poll also counts a hang-up or an error as ready, and the recv that follows then reports it.
  return poll(&entry, 1, timeoutMs) == 1;
}

std::string readUntilQuiet(int fd, int quietMs) {
  std::string received;
  char chunk[65536];
  while (readableWithin(fd, quietMs)) {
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
  // The timeout starts anew for each piece, and a piece may hold more than was still missing:
  // asking for 10 bytes returns 12 if 12 have arrived together.
  while (received.size() < size && readableWithin(fd, timeoutMs)) {
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.append(chunk, static_cast<std::size_t>(n));
  }
  return received;
}

int listenOnLoopback(unsigned short port, int receiveBuffer) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return -1;
  const int reuse = 1;
  // Lets a later test bind the port again while old connections are still in TIME_WAIT.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  // Set before listening, so that accepted connections start with it.
  if (receiveBuffer > 0) {
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0) {
    close(listener);
    return -1;
  }
  return listener;
}

int acceptWithin(int listener, int timeoutMs) {
  if (!readableWithin(listener, timeoutMs)) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

bool readUntilSeen(int fd, const std::string& part, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers the whole search, so data trickling in cannot extend it.
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string received;
  char chunk[4096];
  // Searching all the text so far finds a part that was split across two reads.
  while (received.find(part) == std::string::npos) {
    const auto leftMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (leftMs <= 0 || !readableWithin(fd, static_cast<int>(leftMs))) return false;
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    received.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace tovrin
