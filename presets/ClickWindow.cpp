#include "presets/ClickWindow.h"

#include "util/DueTime.h"

namespace tovrin {

namespace {

// A second mode switch within this time of the first is a double click.
constexpr uint32_t kClickWindowMs = 500;

}  // namespace

bool ClickWindow::switchAt(uint32_t nowMs) {
  if (clickStartMs_ != 0 && nowMs - clickStartMs_ < kClickWindowMs) {
    clickStartMs_ = 0;
    return true;
  }
  clickStartMs_ = nowMs;
  return false;
}

uint32_t ClickWindow::msUntilDue(uint32_t nowMs) const {
  if (clickStartMs_ == 0) return kNothingDue;
  return msUntil(clickStartMs_ + kClickWindowMs, nowMs);
}

bool ClickWindow::singleClickDueAt(uint32_t nowMs) {
  if (clickStartMs_ == 0 || nowMs - clickStartMs_ < kClickWindowMs) return false;
  clickStartMs_ = 0;
  return true;
}

}  // namespace tovrin
