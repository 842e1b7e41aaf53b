#pragma once

#include "tools/sim/LiveScreen.h"
#include "tools/sim/SimEvent.h"

// The live view on the terminal: keeps the history of events and redraws the
// whole screen when it looks different from what the terminal shows (new events,
// a new mode, a resized window).
class LiveView {
 public:
  explicit LiveView(int outputFd) : outputFd_(outputFd) {}

  // `status` must outlive the view's use; it is read on each redraw.
  void watch(const SessionStatus* status) { status_ = status; }
  void onEvent(const SimEvent& event);
  void redraw();

 private:
  int outputFd_;
  std::string shown_;
  const SessionStatus* status_ = nullptr;
  LiveHistory history_;
};
