/*
 * Starts the program against a camera whose socket the test itself holds. Start-up listens,
 * launches the program, accepts its connection and reads up to the first request. The accepted
 * descriptor stays in the struct, which closes it.
 */
#include "tests/support/HandPlayedCamera.h"

#include <unistd.h>

#include "tests/support/LoopbackPair.h"
#include "tests/support/ProgramUnderTest.h"

HandPlayedCamera::~HandPlayedCamera() { hangUp(); }

void HandPlayedCamera::hangUp() {
  if (camera >= 0) close(camera);
  // Reset to -1 so that the destructor's call after an explicit hang-up does not close the
  // descriptor twice.
  camera = -1;
}

::testing::AssertionResult startWithHandPlayedCamera(HandPlayedCamera& run,
                                                     const std::string& config, int receiveBuffer) {
  // The port must be listening before the program starts, or its first connect could be refused.
  const int listener = listenOnLoopback(7878, receiveBuffer);
  if (listener < 0) return ::testing::AssertionFailure() << "cannot listen on 127.0.0.1:7878";
  const std::string exe = installProgram(run.dir, config);
  if (exe.empty() || !run.program.start(commandFor(exe), run.dir.path())) {
    close(listener);
    return ::testing::AssertionFailure() << "cannot start a copy of " << exeUnderTest();
  }
  run.camera = acceptWithin(listener, scaledMs(10000));
  close(listener);
  if (run.camera < 0) {
    return ::testing::AssertionFailure() << "the program never connected\n" << run.program.output();
  }
  if (!readUntilSeen(run.camera, "\"msg_id\" : 257", scaledMs(5000))) {
    return ::testing::AssertionFailure() << "no token request came\n" << run.program.output();
  }
  return ::testing::AssertionSuccess();
}
