#pragma once

#include <optional>

#include "tools/sim/camera/Script.h"

namespace tovrin::sim {

// What a key in the live view asks for.
enum class KeyAction { Command, Quit };

struct KeyPress {
  KeyAction action;
  ScriptCommand command;  // for KeyAction::Command
};

// c: switch to capture, r: to record, d: double switch, x: client disconnected,
// q: quit. Other keys mean nothing.
std::optional<KeyPress> keyPress(char key);

// The status line that lists the keys.
const char* keyHelpText();

}  // namespace tovrin::sim
