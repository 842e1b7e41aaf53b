#pragma once

#include <vector>

#include "presets/ConfigLoader.h"
#include "tools/check/Finding.h"

namespace tovrin::check {

// Everything in a parsed configuration that the program skips, ignores or reads
// differently from how it looks. Errors are parts the program drops; warnings
// are parts it uses in a way the author may not expect. `loaded` parsed; its
// presets as decoded and what it left out are reported, not read again. Unsorted.
std::vector<Finding> checkStructure(const LoadedConfig& loaded);

}  // namespace tovrin::check
