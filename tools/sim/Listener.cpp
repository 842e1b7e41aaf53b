#include "tools/sim/Listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tovrin::sim {

bool listenOnCameraPort(int& listenFd, std::string& problem) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    problem = std::string("cannot make a socket: ") + std::strerror(errno);
    return false;
  }
  // Lets the simulator start again at once after a run that left the port in
  // TIME_WAIT.
  const int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kCameraPort);
  inet_pton(AF_INET, kCameraAddress, &address.sin_addr);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 1) != 0) {
    // Saved first, since close() and the string building may change errno, which the EADDRINUSE
    // test below still needs.
    const int error = errno;
    close(fd);
    problem = std::string("cannot listen on ") + kCameraAddress + ":" +
              std::to_string(kCameraPort) + ": " + std::strerror(error) +
              (error == EADDRINUSE ? " (is another camera simulator running?)" : "");
    return false;
  }
  listenFd = fd;
  return true;
}

int acceptConnection(int listenFd) {
  // The flags are asked for again because on Linux an accepted socket does not inherit O_NONBLOCK
  // from the listening one.
  return accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

}  // namespace tovrin::sim
