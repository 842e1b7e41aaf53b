#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "tools/sim/ChildProcess.h"
#include "tools/sim/camera/LineSplitter.h"
#include "tools/sim/camera/SimEvent.h"

namespace tovrin::sim {

// The program the simulator started, as the session watches it: its output as
// log lines, its end, and the stop once the session is over (a grace period, then
// SIGTERM, then SIGKILL).
class ProgramWatch {
 public:
  using Clock = std::chrono::steady_clock;
  using Note = std::function<void(EventKind, const std::string&)>;

  // After the connection ends the program normally exits by itself; it gets
  // this long before it is told to stop, and then this long before it is killed.
  static constexpr std::chrono::milliseconds kProgramGrace{5000};
  static constexpr std::chrono::milliseconds kTerminateGrace{3000};

  // `program` (null for none) is started by the caller and must outlive the
  // watch. Each output line becomes a Log event, the end an Exit event.
  ProgramWatch(ChildProcess* program, Note note);

  bool watching() const { return program_ != nullptr; }
  // The output pipe to wait on, or -1.
  int outputFd() const { return program_ ? program_->outputFd() : -1; }
  // Reads what the program printed; false once its output has ended, when
  // checkEnded() tells whether the program has.
  bool readOutput();
  // Whether the program has ended; when it has, for the first time, its last
  // output and its exit are noted first. True once the end was noted.
  bool checkEnded();
  bool endNoted() const { return endNoted_; }
  // "running" while it runs, then its exit status as the timeline has it.
  const std::string& statusText() const { return statusText_; }

  // The session is over: starts the stop at `now` (SIGTERM at once when
  // `atOnce`, for a stop request, else after kProgramGrace) and sends what of it
  // is due by `now`.
  void driveStop(Clock::time_point now, bool atOnce);
  // Asked twice: no more patience with the program.
  void killNow();
  // When driveStop() has something to send next, if anything.
  std::optional<Clock::time_point> nextStopStep() const;

 private:
  enum class OutputRead { Data, Empty, Ended };
  OutputRead readOutputOnce();
  void finishOutput();

  ChildProcess* program_;
  Note note_;
  LineSplitter lines_;
  bool endNoted_ = false;
  std::string statusText_;
  bool stopStarted_ = false;
  Clock::time_point terminateAt_;
  bool terminateSent_ = false;
  Clock::time_point killAt_;
  bool killSent_ = false;
};

}  // namespace tovrin::sim
