#pragma once

#include <string>
#include <vector>

#include "presets/ConfigLoader.h"
#include "tools/check/Finding.h"
#include "tools/check/LineMap.h"
#include "tools/settings/SettingsDocument.h"

namespace tovrin::check {

struct CheckedConfig {
  LoadedConfig loaded;  // the file as the program reads it
  LineMap lines;        // of the file's text, for the findings' lines and columns
  bool parsed = false;
  std::vector<Finding> findings;  // in file order
};

// Reads the file's `text` as the program does and, when it parses, checks its
// structure against what the program reads, and with `camera` its setting changes
// against that camera (and what `behaviour` says it refuses while recording or
// while its viewfinder runs).
CheckedConfig checkConfigText(const std::string& text,
                              const std::vector<settings::CameraSetting>* camera = nullptr,
                              const settings::CameraBehaviour* behaviour = nullptr);

}  // namespace tovrin::check
