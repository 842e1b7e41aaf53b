#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

// The program under test in a folder of its own, connected to a camera that the
// test plays by hand on 127.0.0.1:7878 instead of the simulator: for moments a
// script cannot hold still (a reply held back, a camera that stops reading).
struct HandPlayedCamera {
  HandPlayedCamera() = default;
  ~HandPlayedCamera();
  HandPlayedCamera(const HandPlayedCamera&) = delete;
  HandPlayedCamera& operator=(const HandPlayedCamera&) = delete;

  // Closes the camera's end, as a camera that hangs up.
  void hangUp();

  TempFolder dir;
  Process program;
  int camera = -1;  // the camera's end of the connection
};

// Installs the program with `config` beside it, starts it, accepts its
// connection (received into about `receiveBuffer` bytes; 0: the system's
// default) and reads up to its token request.
::testing::AssertionResult startWithHandPlayedCamera(HandPlayedCamera& run,
                                                     const std::string& config,
                                                     int receiveBuffer = 0);
