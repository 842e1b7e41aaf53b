#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tovrin {

// What the camera's service sends, made up for the benchmarks.

// Replies and notifications of 60 to 100 bytes each, back to back, as many as fit
// in one 4 KiB read. `ends` gets where each message ends.
std::string notificationBurst(std::vector<std::size_t>& ends);

// One reply listing the clips on the card: a single JSON object of many small
// objects, just under the 1 MiB a message may have.
std::string clipListing();

// A preset command as the sample configuration has them.
Json::Value presetCommand();

}  // namespace tovrin
