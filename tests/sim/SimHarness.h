#pragma once

#include <string>
#include <vector>

#include "tests/support/Process.h"

// tovrin-sim as a child, its stdout read as lines and its stderr kept apart.
// Every wait has a limit, and a simulator still running at the end is killed.
class SimRun : public Process {
 public:
  // Starts the simulator with `arguments`.
  bool start(const std::vector<std::string>& arguments);
  // Reads until a timeline line "T+<ms> `event`" comes.
  bool waitForEvent(const std::string& event, int timeoutMs);
};

// The timeline without its times: "recv {...}", "closed by program".
std::vector<std::string> timelineEvents(const std::vector<std::string>& lines);
// The time of the first timeline line that is exactly "T+<ms> `event`"; -1 if none.
int timeOf(const std::vector<std::string>& lines, const std::string& event);

// A client of the simulated camera: what the program is on the other side.
class CameraClient {
 public:
  ~CameraClient();
  bool connect();
  bool send(const std::string& bytes);
  // Reads what arrives within `timeoutMs`, up to when `expected` bytes have come
  // (or the connection ends). Sets ended() / wasReset() when it does.
  std::string receive(std::size_t expected, int timeoutMs);
  bool ended() const { return ended_; }
  bool wasReset() const { return reset_; }
  void close();

 private:
  int fd_ = -1;
  bool ended_ = false;
  bool reset_ = false;
};
