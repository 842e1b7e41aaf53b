#pragma once

#include "tools/sim/LiveScreen.h"
#include "tools/sim/SimEvent.h"

// The live view on the terminal: keeps the history of events and redraws the
// whole screen whenever something changes.
class LiveView {
 public:
  explicit LiveView(int outputFd) : outputFd_(outputFd) {}

  // `status` must outlive the view's use; it is read on each redraw.
  void watch(const SessionStatus* status) { status_ = status; }
  void onEvent(const SimEvent& event);
  void redraw();

 private:
  int outputFd_;
  const SessionStatus* status_ = nullptr;
  LiveHistory history_;
};
