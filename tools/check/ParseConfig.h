#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tools/check/Finding.h"

struct ParsedConfig {
  bool parsed = false;
  Json::Value root;
  std::vector<Finding> syntaxErrors;  // empty when parsed; offsets into the file's text
  // The text the reader was given, as the program gives it: no byte-order mark,
  // comments blanked. Offsets into it are `markSize` less than into the file's.
  std::string readerText;
  std::ptrdiff_t markSize = 0;
};

// Reads the file's `text` as the program does: prepared by configTextForReader,
// then JsonCpp's classic reader, any value at the top. Text nested too deep for
// the reader is refused at the place where it gets too deep, since the reader
// would throw on it.
ParsedConfig parseConfig(const std::string& text);
