#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovrin {

// How the program's log ends, however a run of it ends.

extern const char* const kPeerClosedLine;

// The log's end when the camera ended the connection: the receive pass closes,
// then the run loop's own close after the loop.
const std::vector<std::string>& closedByCameraTail();

// A run ended by a stop signal: "closeConnection()" is the last line, printed
// once, or twice when the receive pass closed first because the signal cut its
// wait short ("SOCKET ERROR") or the camera had gone.
::testing::AssertionResult endedByStopSignal(const std::vector<std::string>& lines);

}  // namespace tovrin
