#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "tools/check/Finding.h"
#include "tools/settings/SettingsDocument.h"

struct CheckedConfig {
  bool parsed = false;
  Json::Value root;               // what the program loads; null when not parsed
  std::vector<Finding> findings;  // in file order
};

// Parses `text` and, when it parses, checks its structure against what the
// program reads, and with `camera` its setting changes against that camera.
CheckedConfig checkConfigText(const std::string& text,
                              const std::vector<CameraSetting>* camera = nullptr);
