/*
 * Runs the simulator as a child process in a private network namespace and plays the program's
 * side of its TCP connection, so a test can check what it prints and sends. SimRun::start keeps
 * the read ends of two pipes, and the waits pump both through readSome, which gathers stdout as
 * lines and stderr as one text. Each wait for a line searches from the first line kept, so output
 * that came before the call counts too. enterPrivateNetwork has to run before start, because a
 * child inherits its parent's namespace.
 */
#include "tools/sim/tests/SimHarness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// Stops at 0 once the deadline has passed, since poll takes a negative timeout as waiting for
// ever.
int msLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

std::string enterPrivateNetwork() {
  if (unshare(CLONE_NEWNET) != 0) {
    return std::string("no network namespace of our own (needs root): ") + std::strerror(errno);
  }
  // The interface ioctls need some socket to act on; nothing is sent through this one.
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // The flags are read first and written back with IFF_UP added, so the others keep their values.
  const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                  (request.ifr_flags |= IFF_UP, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
  if (fd >= 0) ::close(fd);
  return up ? "" : "cannot bring up loopback in the new network namespace";
}

ScratchFolder::ScratchFolder() {
  char pattern[] = "/tmp/tovrin-sim-test.XXXXXX";
  // mkdtemp fills in the X's in place. When it fails, path_ stays empty and the destructor removes
  // nothing.
  if (mkdtemp(pattern) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  if (path_.empty()) return;
  const std::string command = "rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) return;
}

SimRun::~SimRun() {
  // Once waitForExit has reaped the child, exitStatus_ is no longer -1. Its pid may then belong to
  // another process, so it must not be signalled.
  if (pid_ > 0 && exitStatus_ == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) ::close(outFd_);
  if (errFd_ >= 0) ::close(errFd_);
}

bool SimRun::start(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {TOVRIN_SIM_EXECUTABLE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // These point into the strings of argv, which must stay unchanged until execv.
  for (std::string& argument : argv) pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);

  int out[2];
  int err[2];
  // Close-on-exec drops the original pipe ends in the simulator; the copies dup2 makes do not
  // carry the flag and survive.
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  if (pipe2(err, O_CLOEXEC) != 0) return false;
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // With stdin not a terminal, the simulator prints its timeline instead of opening the live
    // view.
    const int nullFd = open("/dev/null", O_RDONLY);
    dup2(nullFd, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execv(pointers[0], pointers.data());
    // _exit skips the exit handlers and the buffered output that fork copied from the test
    // process.
    _exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // The write ends had to be closed in the parent, or its own copies would keep end of file from
  // ever arriving.
  outFd_ = out[0];
  errFd_ = err[0];
  return true;
}

void SimRun::readSome(int timeoutMs) {
  // poll skips a negative descriptor, so a stream that has ended can stay in the array.
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (poll(fds, 2, timeoutMs) <= 0) return;
  char buffer[65536];
  // Any event leads to a read, as a hangup can come without POLLIN and read then reports the end.
  if (fds[0].revents) {
    const ssize_t count = read(outFd_, buffer, sizeof buffer);
    if (count <= 0) {
      ::close(outFd_);
      outFd_ = -1;
      // A last line without a newline is kept as well.
      if (!partial_.empty()) lines_.push_back(partial_);
      partial_.clear();
    } else {
      for (ssize_t i = 0; i < count; ++i) {
        if (buffer[i] == '\n') {
          lines_.push_back(partial_);
          partial_.clear();
        } else {
          partial_ += buffer[i];
        }
      }
    }
  }
  if (fds[1].revents) {
    const ssize_t count = read(errFd_, buffer, sizeof buffer);
    if (count <= 0) {
      ::close(errFd_);
      errFd_ = -1;
    } else {
      errors_.append(buffer, static_cast<std::size_t>(count));
    }
  }
}

template <typename Match>
bool SimRun::waitFor(Match match, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (std::size_t seen = 0;;) {
    for (; seen < lines_.size(); ++seen) {
      if (match(lines_[seen])) return true;
    }
    // Tested after the lines, so one that came with the last read still counts.
    if (outFd_ < 0 || msLeft(deadline) == 0) return false;
    readSome(msLeft(deadline));
  }
}

bool SimRun::waitForLine(const std::string& line, int timeoutMs) {
  return waitFor([&line](const std::string& seen) { return seen == line; }, timeoutMs);
}

bool SimRun::waitForEvent(const std::string& event, int timeoutMs) {
  return waitFor(
      [&event](const std::string& seen) {
        // A line outside the timeline gives an empty list and so cannot match.
        return timelineEvents({seen}) == std::vector<std::string>{event};
      },
      timeoutMs);
}

bool SimRun::waitForExit(int timeoutMs) {
  // The pipes are drained before the child is reaped, because a child blocked on a full pipe would
  // not exit.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while ((outFd_ >= 0 || errFd_ >= 0) && msLeft(deadline) > 0) readSome(msLeft(deadline));
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // A death by signal is reported the way a shell does: SIGKILL, 9, gives 137.
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return true;
    }
    if (msLeft(deadline) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      // Differs from -1 so that the destructor knows the child is already reaped.
      exitStatus_ = -2;
      return false;
    }
    usleep(10 * 1000);
  }
}

std::string SimRun::output() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  return text + "--- stderr:\n" + errors_;
}

std::vector<std::string> timelineEvents(const std::vector<std::string>& lines) {
  std::vector<std::string> events;
  for (const std::string& line : lines) {
    if (line.compare(0, 2, "T+") != 0) continue;
    const std::size_t space = line.find(' ');
    if (space != std::string::npos) events.push_back(line.substr(space + 1));
  }
  return events;
}

int timeOf(const std::vector<std::string>& lines, const std::string& event) {
  for (const std::string& line : lines) {
    if (line.compare(0, 2, "T+") != 0) continue;
    const std::size_t space = line.find(' ');
    if (space != std::string::npos && line.compare(space + 1, std::string::npos, event) == 0) {
      // atoi stops at the space, so "T+1500 closed by program" gives 1500.
      return std::atoi(line.c_str() + 2);
    }
  }
  return -1;
}

CameraClient::~CameraClient() { close(); }

bool CameraClient::connect() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(7878);
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  return fd_ >= 0 &&
         ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool CameraClient::send(const std::string& bytes) {
  // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
  // would end the test.
  return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(bytes.size());
}

std::string CameraClient::receive(std::size_t expected, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string received;
  while (received.size() < expected && !ended_) {
    pollfd fd{fd_, POLLIN, 0};
    if (poll(&fd, 1, msLeft(deadline)) <= 0) break;
    char buffer[4096];
    const ssize_t count = recv(fd_, buffer, sizeof buffer, 0);
    if (count > 0) {
      received.append(buffer, static_cast<std::size_t>(count));
    } else {
      ended_ = true;
      // An orderly close gives a count of 0; only a reset by the simulator sets this.
      reset_ = count < 0 && errno == ECONNRESET;
    }
  }
  return received;
}

void CameraClient::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
