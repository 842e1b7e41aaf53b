#include "app/InstanceLock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace tovrin {

const char kInstanceLockName[] = "tovrin-camera-program";

InstanceLock::InstanceLock() {
  socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path[0] stays NUL: the abstract namespace.
  std::memcpy(address.sun_path + 1, kInstanceLockName, sizeof kInstanceLockName - 1);
  // The length ends the name, not a NUL: counting the zeros after its 21 characters would bind a
  // different name.
  const socklen_t length = offsetof(sockaddr_un, sun_path) + 1 + sizeof kInstanceLockName - 1;
  if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), length) == 0) return;
  // Read before close, which may change errno.
  otherInstance_ = errno == EADDRINUSE;
  ::close(socket_);
  socket_ = -1;
}

InstanceLock::~InstanceLock() {
  if (socket_ >= 0) ::close(socket_);
}

}  // namespace tovrin
