/*
 * Runs the simulator as a child process, reads its timeline and plays a network client against it.
 * SimRun starts the program and waits for events, timelineEvents and timeOf turn output lines into
 * event texts and times, and CameraClient owns one socket to the loopback port.
 */
#include "tests/sim/SimHarness.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "tests/support/LoopbackPair.h"
#include "tests/support/Simulator.h"

namespace {

using Clock = std::chrono::steady_clock;

// Never returns a negative number, which poll would take as "wait without limit". A deadline that
// has passed gives 0, so poll only looks.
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

// Parses each line by itself, so `event` has to equal the whole event text without its time.
bool SimRun::waitForEvent(const std::string& event, int timeoutMs) {
  return waitForLine(
      [&event](const std::string& seen) {
        return timelineEvents({seen}) == std::vector<std::string>{event};
      },
      timeoutMs);
}

namespace {

// "recv {...}" from the entry of "T+12 recv {...}".
std::string eventOf(const TimelineEntry& entry) {
  return entry.text.empty() ? entry.kind : entry.kind + " " + entry.text;
}

}  // namespace

std::vector<std::string> timelineEvents(const std::vector<std::string>& lines) {
  std::vector<std::string> events;
  for (const TimelineEntry& entry : parseTimeline(lines)) events.push_back(eventOf(entry));
  return events;
}

// Time of the first entry that matches. A missing event gives -1, which differs from an event at 0
// ms.
int timeOf(const std::vector<std::string>& lines, const std::string& event) {
  for (const TimelineEntry& entry : parseTimeline(lines)) {
    if (eventOf(entry) == event) return entry.ms;
  }
  return -1;
}

CameraClient::~CameraClient() { close(); }

bool CameraClient::connect() {
  fd_ = connectToLoopback(7878);
  return fd_ >= 0;
}

bool CameraClient::send(const std::string& bytes) { return writeAll(fd_, bytes); }

std::string CameraClient::receive(std::size_t expected, int timeoutMs) {
  // Fixed once, so data that arrives in pieces cannot stretch the total wait.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string received;
  while (received.size() < expected && !ended_) {
    pollfd fd{fd_, POLLIN, 0};
    if (poll(&fd, 1, msLeft(deadline)) <= 0) break;
    char buffer[4096];
    const ssize_t count = recv(fd_, buffer, sizeof buffer, 0);
    if (count > 0) {
      // A piece may carry the result past `expected` bytes; nothing is cut off.
      received.append(buffer, static_cast<std::size_t>(count));
    } else {
      ended_ = true;
      // A count of 0 is an orderly end; ECONNRESET is a reset.
      reset_ = count < 0 && errno == ECONNRESET;
    }
  }
  return received;
}

void CameraClient::close() {
  if (fd_ >= 0) ::close(fd_);
  // Keeps the destructor from closing the descriptor a second time.
  fd_ = -1;
}
