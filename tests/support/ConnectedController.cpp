#include "tests/support/ConnectedController.h"

#include <unistd.h>

#include "tests/support/LoopbackPair.h"

namespace tovrin {

ConnectedController::ConnectedController() {
  stopRequested = 0;
  // No presets unless a test sets them, whatever lies beside the test binary.
  controller.presets.useConfig(Json::Value());
  int programEnd = -1;
  if (connectLoopback(programEnd, camera)) controller.camera.attach(programEnd);
}

ConnectedController::~ConnectedController() {
  // The controller's destructor leaves the socket alone; the run loop would have
  // closed it.
  if (controller.camera.link() >= 0) close(controller.camera.link());
  hangUp();
  stopRequested = 0;
}

void ConnectedController::hangUp() {
  if (camera >= 0) close(camera);
  camera = -1;
}

}  // namespace tovrin
