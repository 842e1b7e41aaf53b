#pragma once

namespace tovrin {

// One camera program at a time. Two would share the camera's single session and
// both drive the LEDs, so a second one must find the first and stop before it
// connects.
//
// The lock is a Unix socket bound to a fixed name in the abstract namespace: the
// kernel holds the name while the socket is open and frees it when the process
// ends, however it ends, so there is no stale lock file to clean up and nothing
// to write on a card or a read-only root. Every copy of the program, from any
// folder, binds the same name. (The abstract namespace belongs to the network
// namespace, which on a camera is the only one.)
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

 private:
  int socket_ = -1;
  bool otherInstance_ = false;
};

// The name both instances bind, without the leading NUL of the abstract
// namespace; tests hold it to play a first instance.
extern const char kInstanceLockName[];

}  // namespace tovrin
