#pragma once

#include <string>
#include <vector>

namespace tovrin::sim {

// Turns the signals the session cares about (child ended, stop requests, window
// resized) into bytes on a pipe, so the one poll() loop sees them like any input.
// SIGPIPE is ignored: a write to a vanished peer shows up as an error instead.
class SignalPipe {
 public:
  SignalPipe() = default;
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // False, with the reason in `problem`, when the pipe cannot be made.
  bool install(std::string& problem);
  int readFd() const { return readFd_; }
  // The signals that arrived since the last call, in order.
  std::vector<int> take();

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
};

}  // namespace tovrin::sim
