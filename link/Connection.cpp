/*
 * Opens, reads and closes the controller's link to the camera, held in sock, where -1 stands for
 * no link. Each chunk read goes to the framer along with the caller's queue. A failed wait or read
 * closes the link and raises stopRequested.
 */
#include <iostream>

#include "app/ModeController.h"
#include "platform/CameraLink.h"

namespace {

constexpr std::size_t kReceiveChunk = 4096;

}  // namespace

bool ModeController::connectToCamera() {
  sock = -1;
  bool created = false;
  const int link = openCameraLink(created);
  if (!created) std::cout << "ERROR creating socket" << std::endl;
  if (link < 0) {
    std::cout << "ERROR connecting" << std::endl;
    return false;
  }
  sock = link;
  return true;
}

void ModeController::closeConnection() {
  std::cout << "closeConnection()" << std::endl;
  if (sock >= 0) {
    closeCameraLink(sock);
    sock = -1;
  }
  // Raised whether or not a link was open; a second call skips the close, because sock is already
  // -1.
  stopRequested = 1;
}

bool ModeController::receiveMessages(MessageQueue& queue) {
  const LinkWait wait = waitForCameraBytes(sock);
  // select is never restarted after a signal; one that asked for no stop (a
  // reload) only cut this wait short.
  if (wait == LinkWait::Interrupted && stopRequested == 0) return false;
  if (wait == LinkWait::Interrupted || wait == LinkWait::Failed) {
    std::cout << "SOCKET ERROR" << std::endl;
    closeConnection();
    return false;
  }
  if (wait == LinkWait::Nothing) return false;

  char chunk[kReceiveChunk];
  const long received = receiveCameraBytes(sock, chunk, sizeof chunk);
  // 0 is handled like an error: the wait has just reported the link readable.
  if (received <= 0) {
    std::cout << "No bytes available on readable socket, closing connection" << std::endl;
    closeConnection();
    return false;
  }
  return framer.receive(chunk, static_cast<std::size_t>(received), queue);
}
