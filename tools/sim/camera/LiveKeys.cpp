#include "tools/sim/camera/LiveKeys.h"

namespace tovrin::sim {

namespace {

KeyPress commandKey(CommandKind kind, CameraMode mode = CameraMode::Capture) {
  KeyPress press{KeyAction::Command, ScriptCommand{}};
  press.command.kind = kind;
  press.command.mode = mode;
  press.command.ms = kDefaultDoubleGapMs;
  return press;
}

}  // namespace

std::optional<KeyPress> keyPress(char key) {
  switch (key) {
    case 'c':
    case 'C':
      return commandKey(CommandKind::Switch, CameraMode::Capture);
    case 'r':
    case 'R':
      return commandKey(CommandKind::Switch, CameraMode::Record);
    case 'd':
    case 'D':
      return commandKey(CommandKind::Double);
    case 'x':
    case 'X':
      return commandKey(CommandKind::Disconnect);
    case 'q':
    case 'Q':
      return KeyPress{KeyAction::Quit, ScriptCommand{}};
    default:
      return std::nullopt;
  }
}

const char* keyHelpText() {
  return "c capture   r record   d double switch   x client disconnected   q quit";
}

}  // namespace tovrin::sim
