#pragma once

#include <csignal>

// Raised by a stop signal or when the camera connection closes; the run loop tests
// it before every pass, and a send to a camera that stopped reading gives up on it.
extern volatile std::sig_atomic_t stopRequested;
// Raised by SIGHUP; the run loop reloads the presets at the start of its next pass.
extern volatile std::sig_atomic_t reloadRequested;
