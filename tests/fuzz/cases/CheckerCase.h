#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovrin {

// Runs the configuration checker over `data` as a file's text: the check, the
// summary of a file that parses, and the formatted line of every finding. The
// checker claims to read the file as the program does, so its verdict and value
// must match the program's own parse. Returns "" when all held, else what broke.
std::string runCheckerCase(const uint8_t* data, std::size_t size);

}  // namespace tovrin
