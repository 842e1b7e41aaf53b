#pragma once

namespace tovrin {

// The stop signals end the run loop, SIGHUP asks for a reload; a vanished log
// reader does not end the process. The flags they raise are in
// platform/StopFlags.h.
void handleStopSignal(int signalNumber);
void handleReloadSignal(int signalNumber);
void installSignalHandlers();

}  // namespace tovrin
