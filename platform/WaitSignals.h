#pragma once

#include <signal.h>

namespace tovrin {

// For every wait of the program: the loop's (platform/WaitUntilDue.cpp,
// platform/FixedPaceWait.cpp), a log line's for its reader (platform/LogOutput.cpp)
// and the connection's (platform/SocketLink.cpp). The stop and reload signals are
// held off from the first wait on, for good, and let through only inside the
// wait's system call, which swaps the mask in and out atomically: one that lands
// while a pass works stays pending and cuts the next wait short at once, instead
// of leaving the loop asleep until its next due time. Held once, not around each
// wait: two mask changes a pass cost more than the idle pass's own work on a
// 64-bit camera. So nothing else may block: what can wait for long waits here.

// Holds them off the first time; the mask to wait with, which lets them through.
const sigset_t* holdWaitSignals();

}  // namespace tovrin
