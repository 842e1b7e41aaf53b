#pragma once

#include <string>

namespace tovrin {

// Small file helpers for the tests' set-up; each returns false on failure.
bool writeFile(const std::string& path, const std::string& content);
bool readFile(const std::string& path, std::string& content);
bool copyExecutable(const std::string& from, const std::string& to);
// The whole file, or "" when it cannot be read.
std::string contentOf(const std::string& path);

}  // namespace tovrin
