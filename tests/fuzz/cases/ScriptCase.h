#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovrin {

// Parses `data` as a simulator script and holds the result to what a player of
// it relies on: a script with an error has no commands; otherwise each command
// stands on a line of its own, in order, with its numbers in range, and nothing
// follows a close or reset. A line of white space before the script changes
// nothing but the line numbers. Returns "" when all held, else what broke.
std::string runScriptCase(const uint8_t* data, std::size_t size);

}  // namespace tovrin
