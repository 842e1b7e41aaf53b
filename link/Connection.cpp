#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "app/ModeController.h"
#include "link/Framing.h"

namespace {

constexpr uint16_t kCameraPort = 7878;
constexpr const char* kCameraAddress = "127.0.0.1";
constexpr std::size_t kReceiveChunk = 4096;

}  // namespace

bool ModeController::connectToCamera() {
  sock = -1;
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons(kCameraPort);
  address.sin_addr.s_addr = inet_addr(kCameraAddress);

  sock = socket(AF_INET, SOCK_STREAM, 0);
  const bool created = sock >= 0;
  if (!created) std::cout << "ERROR creating socket" << std::endl;

  if (connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
    if (created) close(sock);
    sock = -1;
    std::cout << "ERROR connecting" << std::endl;
    return false;
  }
  // A preset's commands go out back to back; without this the second one waits
  // for the camera's delayed acknowledgement of the first, some 40 ms.
  const int noDelay = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  return created;
}

void ModeController::closeConnection() {
  std::cout << "closeConnection()" << std::endl;
  if (sock >= 0) {
    shutdown(sock, SHUT_RD);
    close(sock);
    sock = -1;
  }
  stopRequested = 1;
}

bool ModeController::receiveMessages(MessageQueue& queue) {
  fd_set readable;
  FD_ZERO(&readable);
  if (sock >= 0 && sock < FD_SETSIZE) FD_SET(sock, &readable);
  timeval limit;
  limit.tv_sec = 0;
  limit.tv_usec = 1000;
  const int ready = select(sock + 1, &readable, nullptr, nullptr, &limit);
  // select is never restarted after a signal; one that asked for no stop (a
  // reload) only cut this wait short.
  if (ready == -1 && errno == EINTR && stopRequested == 0) return false;
  if (ready == -1) {
    std::cout << "SOCKET ERROR" << std::endl;
    closeConnection();
    return false;
  }
  if (ready == 0) return false;

  char chunk[kReceiveChunk];
  const ssize_t received = recv(sock, chunk, sizeof chunk, 0);
  if (received <= 0) {
    std::cout << "No bytes available on readable socket, closing connection" << std::endl;
    closeConnection();
    return false;
  }
  receiveBuffer.append(chunk, static_cast<std::size_t>(received));
  return frameMessages(receiveBuffer, frameScanner, queue);
}
