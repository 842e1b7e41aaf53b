#pragma once

#include <string>

#include "app/ModeController.h"
#include "tests/support/LoopbackPair.h"

namespace tovrin {

// A controller whose socket is one end of a real TCP connection on 127.0.0.1. The
// test plays the camera on the other end: it writes what the camera would send and
// reads what the controller puts on the wire.
class ConnectedController {
 public:
  ConnectedController();
  ~ConnectedController();
  ConnectedController(const ConnectedController&) = delete;
  ConnectedController& operator=(const ConnectedController&) = delete;

  bool connected() const { return controller.testOnlyCamera().testOnlyLink() >= 0 && camera >= 0; }
  // Closes the camera's end, as a camera that hangs up.
  void hangUp();

  ModeController controller;
  int camera = -1;
};

}  // namespace tovrin
