#pragma once

#include <sys/types.h>

#include <string>

namespace tovrin {

// One camera program at a time. Two would share the camera's single session and
// both drive the LEDs, so a second one must find the first and stop before it
// connects.
//
// The lock is a Unix socket bound to a fixed name in the abstract namespace: the
// kernel holds the name while the socket is open and frees it when the process
// ends, however it ends, so there is no stale lock file to clean up and nothing
// to write on a card or a read-only root. Every copy of the program, from any
// folder, binds the same name; the desk preview binds a name of its own, so that
// a simulator session does not keep a camera build under emulation from
// starting. (The abstract namespace belongs to the network namespace, which on a
// camera is the only one.)
//
// Any process may bind such a name, so the lock also listens: a second start
// connects to whoever holds the name and reads its credentials from the kernel,
// and says which process that is rather than blaming a tovrin that may not run.
class InstanceLock {
 public:
  InstanceLock();
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // False only when another process holds the name. When the lock cannot be
  // made at all (no socket to be had) the program runs as before: it cannot
  // tell, and refusing to start would be worse.
  bool held() const { return !otherInstance_; }
  // Who holds the name when held() is false, in the line the program exits
  // with: its process, executable and, when not this program's user, its user.
  std::string refusal() const;

 private:
  void findHolder(const void* address, unsigned length);

  int socket_ = -1;
  bool otherInstance_ = false;
  // The holder's credentials, when it listens as a tovrin does.
  bool holderKnown_ = false;
  bool listening_ = false;
  pid_t holderPid_ = 0;
  uid_t holderUid_ = 0;
};

// The name this build binds, without the leading NUL of the abstract namespace:
// the camera program's, or the preview's (TOVRIN_INSTANCE_LOCK_NAME).
extern const char kInstanceLockName[];

}  // namespace tovrin
