#pragma once

#include <string>

#include "app/ModeController.h"

// A controller whose socket is one end of a real TCP connection on 127.0.0.1. The
// test plays the camera on the other end: it writes what the camera would send and
// reads what the controller puts on the wire.
class ConnectedController {
 public:
  ConnectedController();
  ~ConnectedController();
  ConnectedController(const ConnectedController&) = delete;
  ConnectedController& operator=(const ConnectedController&) = delete;

  bool connected() const { return controller.sock >= 0 && camera >= 0; }
  // Closes the camera's end, as a camera that hangs up.
  void hangUp();

  ModeController controller;
  int camera = -1;
};

void writeAll(int fd, const std::string& bytes);

// True when `fd` has something to read (or has been closed by the other end)
// within `timeoutMs`.
bool waitReadable(int fd, int timeoutMs);

// Everything that arrives on `fd` until nothing more comes for `quietMs`.
std::string readUntilQuiet(int fd, int quietMs = 50);

// Reads until `size` bytes have arrived, the peer closes, or nothing comes for
// `timeoutMs`.
std::string readBytes(int fd, std::size_t size, int timeoutMs = 5000);
