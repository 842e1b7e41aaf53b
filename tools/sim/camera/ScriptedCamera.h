#pragma once

#include <optional>
#include <string>

#include "tools/sim/camera/CameraProtocol.h"
#include "tools/sim/camera/Script.h"

namespace tovrin::sim {

// What a script command does to the camera itself, for each player of a script
// (the simulator's session and the studio page): the state it changes and the
// message the camera then sends the program, if any. Waiting and a double switch's
// steps are the script player's (ScriptPlayer.h), the other client the camera
// service's (CameraService.h), ending the connection the player's owner's.
std::optional<std::string> playOnCamera(const ScriptCommand& command, CameraState& camera);

}  // namespace tovrin::sim
