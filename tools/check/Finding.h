#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tools/check/LineMap.h"

namespace tovrin::check {

// One thing the checker has to say about a configuration file, tied to the byte
// offset of the value it is about.
enum class Severity { kError, kWarning };

struct Finding {
  std::ptrdiff_t offset;
  Severity severity;
  std::string message;
};

// A finding about `value`, at its first byte in the file.
Finding findingAt(const Json::Value& value, Severity severity, std::string message);

bool hasErrors(const std::vector<Finding>& findings);

// Sorts by offset, keeping the order in which findings at one offset were made.
void sortByOffset(std::vector<Finding>& findings);

// "FILE:LINE:COLUMN: error: message", the form compilers use, so editors can jump
// to the place.
std::string formatFinding(const std::string& file, const LineMap& lines, const Finding& finding);

}  // namespace tovrin::check
