#include "platform/InstanceLock.h"

#include <limits.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "util/Escaped.h"

#ifndef TOVRIN_INSTANCE_LOCK_NAME
#define TOVRIN_INSTANCE_LOCK_NAME "tovrin-camera-program"
#endif

namespace tovrin {

const char kInstanceLockName[] = TOVRIN_INSTANCE_LOCK_NAME;

namespace {

constexpr int kBacklog = 16;

}  // namespace

InstanceLock::InstanceLock() {
  socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path[0] stays NUL: the abstract namespace.
  std::memcpy(address.sun_path + 1, kInstanceLockName, sizeof kInstanceLockName - 1);
  const socklen_t length = offsetof(sockaddr_un, sun_path) + 1 + sizeof kInstanceLockName - 1;
  // Listening, so that a second start can ask the kernel who holds the name.
  // Nothing is ever accepted: each start queues a connection, a few hundred
  // bytes of the kernel's, and past the backlog one learns only that a tovrin
  // listens there.
  if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    ::listen(socket_, kBacklog);
    return;
  }
  otherInstance_ = errno == EADDRINUSE;
  ::close(socket_);
  socket_ = -1;
  if (otherInstance_) findHolder(&address, length);
}

InstanceLock::~InstanceLock() {
  if (socket_ >= 0) ::close(socket_);
}

void InstanceLock::findHolder(const void* address, unsigned length) {
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe < 0) return;
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::connect(probe, static_cast<const sockaddr*>(address), length) == 0) {
    holderKnown_ = ::getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
                   credentials.pid > 0;
  } else {
    // A full backlog: a tovrin that many starts have asked. A refusal: a holder
    // that only bound the name, an older tovrin or another program.
    listening_ = errno == EAGAIN;
  }
  ::close(probe);
  holderPid_ = credentials.pid;
  holderUid_ = credentials.uid;
}

std::string InstanceLock::refusal() const {
  const std::string name(kInstanceLockName);
  if (!holderKnown_ && listening_) {
    return "tovrin: another tovrin is already running; this one exits unconnected";
  }
  if (!holderKnown_) {
    return "tovrin: the name " + name +
           " that one tovrin at a time holds is held by a process that does not say which "
           "(an older tovrin, or another program); this one exits unconnected";
  }
  // The executable, as far as this user may read it (another user's is hidden
  // but from root, which a camera's program runs as).
  char executable[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(holderPid_) + "/exe";
  const ssize_t read = ::readlink(link.c_str(), executable, sizeof executable - 1);
  // A file name may hold bytes that would act on the terminal.
  const std::string shown =
      read > 0 ? escaped(std::string(executable, static_cast<std::size_t>(read)), "\\", false)
               : std::string("executable unknown");
  const std::string process = "process " + std::to_string(holderPid_) + ", " + shown;
  if (holderUid_ == ::getuid()) {
    return "tovrin: another tovrin is already running (" + process +
           "); this one exits unconnected";
  }
  return "tovrin: the name " + name + " that one tovrin at a time holds is held by " + process +
         ", of user " + std::to_string(holderUid_) + "; this one exits unconnected";
}

}  // namespace tovrin
