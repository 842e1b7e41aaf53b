#pragma once

#include <csignal>

namespace tovrin {

// Raised by a stop signal or when the camera connection closes; the run loop tests
// it before every pass, and it cuts the wait of a pass short.
extern volatile std::sig_atomic_t stopRequested;
// Raised by SIGHUP; the run loop reloads the presets at the start of its next
// pass, and it cuts the wait of a pass short.
extern volatile std::sig_atomic_t reloadRequested;

}  // namespace tovrin
