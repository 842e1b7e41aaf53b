#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "tools/sim/camera/CameraMode.h"
#include "tools/sim/camera/Script.h"

namespace tovrin::sim {

// What a script or the keys have queued for the camera, and when each command is
// due. Times are counted from any fixed start the player's owner picks (the
// simulator's from when it began listening, the page's from its session start).
// The player plays waits and double switches itself; every other command it hands
// out for its owner to carry out.
class ScriptPlayer {
 public:
  using Time = std::chrono::microseconds;

  // Plays `script` from `now` on, in place of whatever was queued.
  void start(const std::vector<ScriptCommand>& script, Time now);
  // Queues one command after what is queued; with nothing queued it is due at
  // once, but never before a wait that is still running.
  void enqueue(const ScriptCommand& command, Time now);
  void clear() { pending_.clear(); }

  // The next command due at `now`, or none. `home` is where the mode switch
  // stands now, the position a double switch goes away from and back to.
  std::optional<ScriptCommand> next(Time now, CameraMode home);

  bool empty() const { return pending_.empty(); }
  // When the next command is due, or the last wait is over.
  Time resumeAt() const { return resumeAt_; }
  // Nothing queued and the last wait over: a script has run out.
  bool ranOut(Time now) const { return pending_.empty() && now >= resumeAt_; }

 private:
  std::deque<ScriptCommand> pending_;
  Time resumeAt_{0};
};

}  // namespace tovrin::sim
