#pragma once

#include <cstddef>
#include <string>

namespace tovrin::check {

// Largest file tovrin-check reads at all, a preset file or a camera's settings:
// far above any of them (a few KiB), and small enough to read at once. A preset
// file past the most the program loads (kLargestLoadedConfigBytes) is still read,
// to be reported where it gets too large.
constexpr std::size_t kLargestCheckedFileBytes = 16 * 1024 * 1024;

// Reads the whole regular file at `path` into `text`. On failure returns false
// with `problem` set, as every file and system call in the tools does: the
// system's description ("Is a directory" for a folder), "not a regular file" for
// a device, FIFO or socket, which could block or never end, or the size limit
// for a file above kLargestCheckedFileBytes.
bool readFileText(const std::string& path, std::string& text, std::string& problem);

// Reads standard input to its end, whatever it is (a pipe, a terminal, a file),
// up to the same limit.
bool readStandardInputText(std::string& text, std::string& problem);

}  // namespace tovrin::check
