#include "tests/support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace tovrin {

namespace {

using Clock = std::chrono::steady_clock;

// Runs in the forked child: only calls that are safe between fork and exec.
void prepareChild(int outputFd, int errorFd) {
  // The setting survives exec, so the kernel also kills the started program when the thread that
  // forked it ends.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The copy made by dup2 does not inherit O_CLOEXEC, so stdout and stderr stay open across exec
  // while the original pipe ends close.
  dup2(outputFd, STDOUT_FILENO);
  dup2(errorFd, STDERR_FILENO);
  const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (devNull >= 0) dup2(devNull, STDIN_FILENO);
}

}  // namespace

Process::~Process() {
  // A child already reaped must not be signalled, since its pid may belong to another process by
  // now.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    exited_ = true;
  }
  stopReader();
}

bool Process::start(const std::vector<std::string>& arguments, const std::string& workDir) {
  if (arguments.empty()) return false;
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  // The pointers lead into `copies`, which must stay unchanged until exec has read them.
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return startChild([&] {
    // start() has already returned true in the parent by now, so a bad folder shows up only as
    // exit status 126 and a failed exec as 127.
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  });
}

bool Process::startFunction(const std::function<void()>& body) {
  return startChild([&] {
    body();
    // _exit() skips the stdio flush, so buffered output of `body` would be lost without this.
    std::fflush(nullptr);
    _exit(0);
  });
}

bool Process::startChild(const std::function<void()>& inChild) {
  // pid_ is never reset, so one object runs one child in its life.
  if (pid_ > 0) return false;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  // Unless errors are kept apart, stderr shares the stdout pipe, and the -1 read end tells the
  // reader there is no second pipe.
  int errorFds[2] = {-1, pipeFds[1]};
  if (errorsApart_ && pipe2(errorFds, O_CLOEXEC) != 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }

  const pid_t child = fork();
  if (child < 0) {
    // errorFds[1] is left out because it may be the same descriptor as pipeFds[1], which must not
    // be closed twice.
    for (int fd : {pipeFds[0], pipeFds[1], errorFds[0]}) {
      if (fd >= 0) close(fd);
    }
    if (errorsApart_) close(errorFds[1]);
    return false;
  }
  if (child == 0) {
    prepareChild(pipeFds[1], errorFds[1]);
    inChild();
    _exit(127);
  }

  // The parent must drop its write ends, or the reader would never see the end of the output.
  close(pipeFds[1]);
  if (errorsApart_) close(errorFds[1]);
  pid_ = child;
  // From here the reader thread owns both read ends and closes them.
  reader_ = std::thread(&Process::readOutput, this, pipeFds[0], errorFds[0]);
  return true;
}

void Process::readOutput(int fd, int errorFd) {
  char chunk[65536];
  while (!stopReading_ && (fd >= 0 || errorFd >= 0)) {
    // poll() skips a negative descriptor and leaves its revents at 0, so a closed pipe can stay in
    // the array.
    pollfd readable[2] = {{fd, POLLIN, 0}, {errorFd, POLLIN, 0}};
    // The 50 ms limit lets the loop notice stopReading_ even when nothing is printed.
    const int ready = poll(readable, 2, 50);
    if (ready == 0) continue;
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (errorFd >= 0 && readable[1].revents) {
      const ssize_t n = read(errorFd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      if (n > 0) {
        errors_.append(chunk, static_cast<std::size_t>(n));
      } else {
        close(errorFd);
        errorFd = -1;
      }
    }
    if (fd < 0 || !readable[0].revents) continue;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // One time is taken per read, so lines that arrive in the same chunk share it.
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    if (n <= 0) {
      close(fd);
      fd = -1;
      continue;
    }
    partial_.append(chunk, static_cast<std::size_t>(n));
    std::string::size_type newline;
    // A line may span reads: "ab\ncd" and then "e\n" give "ab" with the first read's time and
    // "cde" with the second's.
    while ((newline = partial_.find('\n')) != std::string::npos) {
      lines_.push_back({partial_.substr(0, newline), now});
      partial_.erase(0, newline + 1);
    }
    printed_.notify_all();
  }
  for (int open : {fd, errorFd}) {
    if (open >= 0) close(open);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!partial_.empty()) {
    lines_.push_back({partial_, Clock::now()});
    partial_.clear();
    lastLineUnterminated_ = true;
  }
  outputEnded_ = true;
  printed_.notify_all();
}

void Process::stopReader() {
  // There is nothing to join when no child was started or an earlier call already joined, so
  // repeated calls do no harm.
  if (!reader_.joinable()) return;
  // The pipe ends when the child does, unless something it started still holds
  // it: give that a moment, then stop reading regardless.
  {
    std::unique_lock<std::mutex> lock(mutex_);
    printed_.wait_for(lock, std::chrono::seconds(2), [this] { return outputEnded_; });
  }
  stopReading_ = true;
  reader_.join();
}

void Process::sendSignal(int signalNumber) {
  if (pid_ > 0 && !exited_) kill(pid_, signalNumber);
}

bool Process::waitForLine(const std::function<bool(const std::string&)>& match, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> lock(mutex_);
  // lines_ only grows, so this index survives the waits and each line is tested once. `match` runs
  // with mutex_ held and must not call lines() or the like on this object.
  std::size_t checked = 0;
  while (true) {
    for (; checked < lines_.size(); ++checked) {
      if (match(lines_[checked].text)) return true;
    }
    if (outputEnded_) return false;
    if (printed_.wait_until(lock, deadline) == std::cv_status::timeout) {
      // A line may have arrived just as the time ran out, so the new ones get a last look.
      for (; checked < lines_.size(); ++checked) {
        if (match(lines_[checked].text)) return true;
      }
      return false;
    }
  }
}

bool Process::waitForLine(const std::string& exact, int timeoutMs) {
  return waitForLine([&exact](const std::string& line) { return line == exact; }, timeoutMs);
}

bool Process::waitForExit(int timeoutMs) {
  if (pid_ <= 0) return false;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool endedByItself = exited_;
  while (!exited_) {
    const pid_t done = waitpid(pid_, &status_, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      exitedAt_ = Clock::now();
      endedByItself = true;
      break;
    }
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      exited_ = true;
      exitedAt_ = Clock::now();
      break;
    }
    usleep(1000);
  }
  // Joining the reader before returning puts a last unterminated line among the lines.
  stopReader();
  return endedByItself;
}

bool Process::exitedWith(int code) const {
  return exited_ && WIFEXITED(status_) && WEXITSTATUS(status_) == code;
}

int Process::exitCode() const {
  if (!exited_) return -1;
  // A child ended by SIGKILL, signal 9, gives 137.
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

std::string Process::statusText() const {
  if (!exited_) return "running";
  if (WIFEXITED(status_)) return "exit " + std::to_string(WEXITSTATUS(status_));
  if (WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
  return "status " + std::to_string(status_);
}

std::vector<OutputLine> Process::timedLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<std::string> Process::lines() const {
  std::vector<std::string> texts;
  for (const OutputLine& line : timedLines()) texts.push_back(line.text);
  return texts;
}

std::string Process::text() const {
  std::string all;
  for (const OutputLine& line : timedLines()) all += line.text + "\n";
  // Locked only now, because timedLines() takes the same non-recursive mutex.
  std::lock_guard<std::mutex> lock(mutex_);
  if (lastLineUnterminated_) all.pop_back();
  return all;
}

std::string Process::errors() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}

std::string Process::output() const {
  std::string all;
  for (const OutputLine& line : timedLines()) all += line.text + "\n";
  if (errorsApart_) all += "--- stderr:\n" + errors();
  return all;
}

}  // namespace tovrin
