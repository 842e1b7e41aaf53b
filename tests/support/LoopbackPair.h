#pragma once

#include <cstddef>
#include <string>

namespace tovrin {

// Connects two sockets through a listener on an ephemeral port of 127.0.0.1:
// the program's end and the camera's, as the controller has them after connecting
// to the camera's service. False, with no socket left open, when a step fails.
bool connectLoopback(int& programEnd, int& cameraEnd);

// The same pair, closed when it goes.
struct LoopbackPair {
  LoopbackPair();
  ~LoopbackPair();
  LoopbackPair(const LoopbackPair&) = delete;
  LoopbackPair& operator=(const LoopbackPair&) = delete;

  bool connected() const { return programEnd >= 0 && cameraEnd >= 0; }

  int programEnd = -1;
  int cameraEnd = -1;
};

// A listening socket on 127.0.0.1:`port` whose connections receive into a buffer
// of about `receiveBuffer` bytes (0: the system's default), for a test that plays
// the camera on the program's fixed port. -1 when a step fails.
int listenOnLoopback(unsigned short port, int receiveBuffer = 0);

// Connects to 127.0.0.1:`port`, as the program connects to the camera's service.
// -1 when it cannot.
int connectToLoopback(unsigned short port);

// Accepts one connection on `listener` within `timeoutMs`; -1 when none came.
int acceptWithin(int listener, int timeoutMs);

// Reads from `fd` until what has arrived holds `part`; false when the peer closes
// or `timeoutMs` passes first.
bool readUntilSeen(int fd, const std::string& part, int timeoutMs);

// Writes all of `size` bytes (or all of `bytes`) to `fd`; false when the
// connection fails first.
bool writeAll(int fd, const char* data, unsigned long size);
bool writeAll(int fd, const std::string& bytes);

// True when `fd` has something to read (or has been closed by the other end)
// within `timeoutMs`.
bool readableWithin(int fd, int timeoutMs);

// Everything that arrives on `fd` until nothing more comes for `quietMs`.
std::string readUntilQuiet(int fd, int quietMs = 50);

// Reads until `size` bytes have arrived, the peer closes, or nothing comes for
// `timeoutMs`.
std::string readBytes(int fd, std::size_t size, int timeoutMs = 5000);

}  // namespace tovrin
