#include "tools/sim/camera/ScriptedCamera.h"

namespace tovrin::sim {

std::optional<std::string> playOnCamera(const ScriptCommand& command, CameraState& camera) {
  switch (command.kind) {
    case CommandKind::Switch:
      camera.mode = command.mode;
      camera.reportedName.clear();
      modeSwitched(camera);
      return modeNotice(camera);
    case CommandKind::Disconnect:
      camera.token.reset();
      return clientDisconnectedNotice(camera.replies);
    case CommandKind::SetMode:
      // Another name leaves the switch where it stands: a double switch from there
      // goes away from that position and back.
      if (command.modeName.empty()) camera.mode = command.mode;
      camera.reportedName = command.modeName;
      return std::nullopt;
    case CommandKind::Send:
      return command.text;
    case CommandKind::Notify:
      if (command.text == "switch_to_cap_mode" || command.text == "switch_to_rec_mode") {
        camera.mode =
            command.text == "switch_to_cap_mode" ? CameraMode::Capture : CameraMode::Record;
        modeSwitched(camera);
      }
      return notification(command.text, command.param, camera.replies);
    // The other client is the camera service's (CameraService::playClient).
    case CommandKind::Client:
    case CommandKind::Wait:
    case CommandKind::Double:
    case CommandKind::Close:
    case CommandKind::Reset:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tovrin::sim
