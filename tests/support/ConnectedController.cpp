#include "tests/support/ConnectedController.h"

#include <unistd.h>

#include "tests/support/LoopbackPair.h"

namespace tovrin {

ConnectedController::ConnectedController() {
  stopRequested = 0;
  // No presets unless a test sets them, whatever lies beside the test binary.
  controller.testOnlyPresets().testOnlyUseConfig(Json::Value());
  int programEnd = -1;
  if (connectLoopback(programEnd, camera)) controller.testOnlyCamera().attach(programEnd);
}

ConnectedController::~ConnectedController() {
  // The controller's destructor leaves the socket alone; the run loop would have
  // closed it.
  if (controller.testOnlyCamera().testOnlyLink() >= 0)
    close(controller.testOnlyCamera().testOnlyLink());
  hangUp();
  stopRequested = 0;
}

void ConnectedController::hangUp() {
  if (camera >= 0) close(camera);
  camera = -1;
}

}  // namespace tovrin
