#pragma once

#include <cstdint>

namespace tovrin {

// The double-click rule of the mode switch: a second switch within 500 ms of the
// first is a double click; a first one left alone that long is a single click.
// Times are elapsed milliseconds, wrapping as unsigned 32-bit numbers.
class ClickWindow {
 public:
  // A mode switch at `nowMs`: true when it ends a double click, which closes the
  // window; false when it opens a window of its own.
  bool switchAt(uint32_t nowMs);
  // True once, when the window opened by a lone switch has lasted 500 ms at
  // `nowMs`; the window closes then.
  bool singleClickDueAt(uint32_t nowMs);
  // How long from `nowMs` until singleClickDueAt would be true; kNothingDue
  // while no window is open.
  uint32_t msUntilDue(uint32_t nowMs) const;
  // For tests: when the open window's switch came; 0 when none is open.
  uint32_t testOnlyOpenedAtMs() const { return clickStartMs_; }

 private:
  // 0 means no window: a switch at elapsed time 0 opens none.
  uint32_t clickStartMs_ = 0;
};

}  // namespace tovrin
