#include "tools/sim/camera/ScriptPlayer.h"

#include <algorithm>

namespace tovrin::sim {

namespace {

// A double switch from `home`, put at the front of the queue as the three
// commands it is played as: a switch away, the gap, the switch back.
void queueDoubleSwitch(const ScriptCommand& command, CameraMode home,
                       std::deque<ScriptCommand>& pending) {
  ScriptCommand away = command;
  away.kind = CommandKind::Switch;
  away.mode = otherMode(home);
  ScriptCommand gap = command;
  gap.kind = CommandKind::Wait;
  ScriptCommand back = away;
  back.mode = home;
  pending.push_front(back);
  pending.push_front(gap);
  pending.push_front(away);
}

}  // namespace

void ScriptPlayer::start(const std::vector<ScriptCommand>& script, Time now) {
  pending_.assign(script.begin(), script.end());
  resumeAt_ = now;
}

void ScriptPlayer::enqueue(const ScriptCommand& command, Time now) {
  if (pending_.empty()) resumeAt_ = std::max(resumeAt_, now);
  pending_.push_back(command);
}

std::optional<ScriptCommand> ScriptPlayer::next(Time now, CameraMode home) {
  while (!pending_.empty() && now >= resumeAt_) {
    const ScriptCommand command = pending_.front();
    pending_.pop_front();
    switch (command.kind) {
      case CommandKind::Wait:
        // From when the wait was due, not from when its owner got to it, so the
        // script's times do not drift.
        resumeAt_ += std::chrono::milliseconds(command.ms);
        break;
      case CommandKind::Double:
        queueDoubleSwitch(command, home, pending_);
        break;
      default:
        return command;
    }
  }
  return std::nullopt;
}

}  // namespace tovrin::sim
