#pragma once

#include <string>

// Reads the whole file at `path` into `text`. On failure returns false with
// `reason` set to the system's description; a directory fails with "Is a directory".
bool readFileText(const std::string& path, std::string& text, std::string& reason);
