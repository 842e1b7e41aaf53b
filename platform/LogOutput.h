#pragma once

namespace tovrin {

// The log is standard output, written through std::cout. Routed through here,
// a line that a slow reader (`tovrin | logger`) cannot take yet waits in ppoll
// with the stop and reload signals let through (platform/WaitSignals.h), never
// in a write that holds them off: a stop cuts that wait short, and from then on
// the log waits 30 ms in all for its reader, so a reader that stopped reading
// cannot hold the program's end. A reload signal cuts no line.
void writeLogThroughSignalWaits();

}  // namespace tovrin
