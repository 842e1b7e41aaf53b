#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tovrin {

// One line a child printed, with the moment the test read it.
struct OutputLine {
  std::string text;
  std::chrono::steady_clock::time_point readAt;
};

// A child process whose stdout and stderr go to one pipe (or stderr to a second
// one, with keepErrorsApart) that a thread drains at once, so a child that prints a lot never
// stalls on a full pipe and the lines carry the time they were printed. A child still running when
// the object goes away is killed, and it also dies with the test process, so no test leaves one
// behind.
class Process {
 public:
  Process() = default;
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts argv[0] (looked up in PATH when it has no slash) in `workDir` (the
  // test's own when empty). False when it could not be started.
  bool start(const std::vector<std::string>& argv, const std::string& workDir = "");
  // Runs `body` in a forked child instead of a program, its output caught the
  // same way; the child ends when `body` returns.
  bool startFunction(const std::function<void()>& body);
  // Before start: stderr goes to errors(), not among the lines.
  void keepErrorsApart() { errorsApart_ = true; }
  pid_t pid() const { return pid_; }

  void sendSignal(int signalNumber);

  // Waits until some line printed so far matches, up to `timeoutMs`.
  bool waitForLine(const std::function<bool(const std::string&)>& match, int timeoutMs);
  bool waitForLine(const std::string& exact, int timeoutMs);

  // Waits for the child to end. After `timeoutMs` it is killed, and the result is
  // false: a child that does not end by itself fails its test instead of hanging it.
  bool waitForExit(int timeoutMs);
  bool exited() const { return exited_; }
  // When the child was seen to have ended.
  std::chrono::steady_clock::time_point exitedAt() const { return exitedAt_; }
  // True when it ended through exit() with this status, not by a signal.
  bool exitedWith(int code) const;
  // The exit status, or 128 + the signal that ended it; -1 while running.
  int exitCode() const;
  // "exit 0", "signal 13", "running": for failure messages.
  std::string statusText() const;

  // Whole lines printed so far, and once it has ended, a last unterminated one.
  std::vector<OutputLine> timedLines() const;
  std::vector<std::string> lines() const;
  // What it printed, exactly, as one text.
  std::string text() const;
  // What it wrote to stderr, when kept apart.
  std::string errors() const;
  // All that was printed, as one text: for failure messages.
  std::string output() const;

 private:
  bool startChild(const std::function<void()>& inChild);
  void readOutput(int fd, int errorFd);
  void stopReader();

  pid_t pid_ = -1;
  bool errorsApart_ = false;
  bool exited_ = false;
  int status_ = 0;
  std::chrono::steady_clock::time_point exitedAt_;

  std::thread reader_;
  std::atomic<bool> stopReading_{false};
  mutable std::mutex mutex_;
  std::condition_variable printed_;
  std::vector<OutputLine> lines_;
  std::string partial_;
  std::string errors_;
  bool lastLineUnterminated_ = false;
  bool outputEnded_ = false;
};

}  // namespace tovrin
