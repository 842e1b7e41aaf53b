#pragma once

#include <deque>
#include <optional>
#include <string>

#include "tools/sim/CameraProtocol.h"
#include "tools/sim/Script.h"

// What a script command does to the camera itself, for each player of a script
// (the simulator's session and the studio page): the state it changes and the
// message the camera then sends the program, if any. Waiting, a double switch's
// steps and ending the connection are the player's own.
std::optional<std::string> playOnCamera(const ScriptCommand& command, CameraState& camera);

// A double switch from `home`, put at the front of a player's queue as the three
// commands it is played as: a switch away, the gap, the switch back.
void queueDoubleSwitch(const ScriptCommand& command, CameraMode home,
                       std::deque<ScriptCommand>& pending);
