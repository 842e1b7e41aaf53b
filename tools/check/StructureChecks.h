#pragma once

#include <json/value.h>

#include <vector>

#include "tools/check/Finding.h"

// Everything in a parsed configuration that the program skips, ignores or reads
// differently from how it looks. Errors are parts the program drops; warnings
// are parts it uses in a way the author may not expect. Unsorted.
std::vector<Finding> checkStructure(const Json::Value& root);
