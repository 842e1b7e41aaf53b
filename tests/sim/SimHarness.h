#pragma once

#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/Simulator.h"

// Starts tovrin-sim with `arguments` as startSimulatorWith does, its stderr
// kept apart from its lines: these tests read what it says on each.
bool startSimApart(Process& sim, const std::vector<std::string>& arguments);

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
