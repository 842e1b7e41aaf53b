#pragma once

#include <string>
#include <vector>

#include <json/value.h>

#include "tools/check/Finding.h"

struct ParsedConfig {
  bool parsed = false;
  Json::Value root;
  std::vector<Finding> syntaxErrors;  // empty when parsed
};

// Reads `text` as the program does: JsonCpp's classic reader with comments, any
// value at the top. Text nested too deep for the reader is refused before it is
// read, since the reader would throw on it.
ParsedConfig parseConfig(const std::string& text);
