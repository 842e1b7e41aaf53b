#pragma once

#include <string>

#include "tools/check/Finding.h"
#include "tools/check/LineMap.h"

// "FILE:LINE:COLUMN: error: message", the form compilers use, so editors can jump
// to the place.
std::string formatFinding(const std::string& file, const LineMap& lines, const Finding& finding);
