#pragma once

#include <cstddef>
#include <string>

namespace tovrin {

// A client of the camera's command service on 127.0.0.1:7878 (the simulator, in
// the tests that use it): what the program is on the other side.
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

}  // namespace tovrin
