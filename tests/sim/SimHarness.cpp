#include "tests/sim/SimHarness.h"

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

int msLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

bool SimRun::start(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {TOVRIN_SIM_EXECUTABLE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  keepErrorsApart();
  return Process::start(argv);
}

bool SimRun::waitForEvent(const std::string& event, int timeoutMs) {
  return waitForLine(
      [&event](const std::string& seen) {
        return timelineEvents({seen}) == std::vector<std::string>{event};
      },
      timeoutMs);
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
      reset_ = count < 0 && errno == ECONNRESET;
    }
  }
  return received;
}

void CameraClient::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
