#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tovrin::sim {

// The program the simulator starts with --run. Its stdout and stderr come back
// on one pipe; it dies with the simulator even if the simulator is killed.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (looked up in PATH when it has no slash) in `workDir` (the
  // simulator's own when empty). A relative program path is taken from the
  // simulator's working directory, not from `workDir`.
  bool start(const std::vector<std::string>& argv, const std::string& workDir,
             std::string& problem);

  bool started() const { return pid_ > 0; }
  bool running() const { return pid_ > 0 && !ended_; }
  bool ended() const { return ended_; }

  // Non-blocking read end of the output pipe; -1 once closed.
  int outputFd() const { return outputFd_; }
  void closeOutput();

  // Collects the exit status if the child has ended; true when it has.
  bool reap();
  void sendSignal(int signalNumber);

  // "0", "3" or "signal 9", for the timeline's exit line.
  std::string statusText() const;

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
  int outputFd_ = -1;
};

}  // namespace tovrin::sim
