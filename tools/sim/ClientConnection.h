#pragma once

#include <string>
#include <vector>

#include "tools/sim/camera/StreamFramer.h"

namespace tovrin::sim {

// One client's connection to the camera's port: its bytes in, cut into frames,
// and what waits to go out. It owns the socket and closes it.
class ClientConnection {
 public:
  ClientConnection() = default;
  // Takes over `fd`, a connected non-blocking socket.
  explicit ClientConnection(int fd) : fd_(fd) {}
  ~ClientConnection() { close(); }
  ClientConnection(ClientConnection&& other) noexcept;
  ClientConnection& operator=(ClientConnection&& other) noexcept;
  ClientConnection(const ClientConnection&) = delete;
  ClientConnection& operator=(const ClientConnection&) = delete;

  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }

  enum class Read { Nothing, Frames, Closed };
  // Reads what has come; the frames it completes are appended to `frames`.
  // Closed: the client closed its end (or the socket failed).
  Read receive(std::vector<Frame>& frames);
  // End of the client's stream: an unfinished object, as garbage.
  void finish(std::vector<Frame>& frames) { framer_.finish(frames); }

  // Sends `text` after whatever still waits, as far as the socket takes it now.
  void send(const std::string& text);
  bool hasUnsent() const { return !unsent_.empty(); }
  // Sends what waits, as far as the socket takes it; if the client is gone,
  // nothing more can be sent and it is dropped.
  void flush();

  // The camera ends the connection: reads what the client still sent (bounded,
  // into `frames`, the unfinished object last), sends what waits, and closes it,
  // with a TCP reset when `reset`.
  void drainAndClose(bool reset, std::vector<Frame>& frames);
  void close();

 private:
  int fd_ = -1;
  StreamFramer framer_;
  std::string unsent_;
};

}  // namespace tovrin::sim
