#pragma once

#include "tools/sim/LiveScreen.h"
#include "tools/sim/camera/ProgramLog.h"
#include "tools/sim/camera/SimEvent.h"

namespace tovrin::sim {

// The live view on the terminal: keeps the history of events and redraws the
// whole screen when it looks different from what the terminal shows (new events,
// a new mode, a resized window). With LiveLook::Lines it prints instead, with no
// escape sequence: each message and log line as it comes, and a line with the
// mode, the LEDs and the presets whenever they change.
class LiveView {
 public:
  LiveView(int outputFd, LiveLook look) : outputFd_(outputFd), look_(look) {}

  // `status` must outlive the view's use; it is read on each redraw.
  void watch(const SessionStatus* status) { status_ = status; }
  void onEvent(const SimEvent& event);
  void redraw();

 private:
  void print(const std::string& line);

  int outputFd_;
  LiveLook look_;
  ProgramLogFilter readable_;
  std::string shown_;
  const SessionStatus* status_ = nullptr;
  LiveHistory history_;
};

}  // namespace tovrin::sim
