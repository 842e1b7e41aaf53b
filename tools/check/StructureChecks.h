#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "tools/check/Finding.h"

// Everything in a parsed configuration that the program skips, ignores or reads
// differently from how it looks. Errors are parts the program drops; warnings
// are parts it uses in a way the author may not expect. `readerText` is the text
// `root` was read from (comments blanked); offsets are into it. Unsorted.
std::vector<Finding> checkStructure(const Json::Value& root, const std::string& readerText);
