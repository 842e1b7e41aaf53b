#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovrin {

// Loads `data` as the configuration file's text, the way the program loads it,
// then drives everything that reads the configuration: counting and applying
// every preset of every mode it names (and of "capture", "record" and ""),
// single and double clicks, and the LED tick over a stretch of time. Returns ""
// when all held, else what broke.
std::string runConfigCase(const uint8_t* data, std::size_t size);

}  // namespace tovrin
