#pragma once

#include <cstddef>
#include <string>

// Far above any preset file (a few KiB), and small enough to read at once.
constexpr std::size_t kLargestConfigFileBytes = 16 * 1024 * 1024;

// Reads the whole regular file at `path` into `text`. On failure returns false
// with `problem` set, as every file and system call in the tools does: the
// system's description ("Is a directory" for a folder), "not a regular file" for
// a device, FIFO or socket, which could block or never end, or the size limit
// for a file above kLargestConfigFileBytes.
bool readFileText(const std::string& path, std::string& text, std::string& problem);

// Reads standard input to its end, whatever it is (a pipe, a terminal, a file),
// up to the same limit.
bool readStandardInputText(std::string& text, std::string& problem);
