#pragma once

#include <string>
#include <vector>

#include "tools/settings/SettingsDocument.h"

namespace tovrin::probe {

// Asks the camera's command service what it offers: a session (257), all settings
// (3), each setting's options (9), the session's end (258). Nothing it sends
// changes a setting. True with `settings` in the camera's order; false with one
// line in `problem`.
bool probeCamera(std::vector<settings::CameraSetting>& settings, std::string& problem);

}  // namespace tovrin::probe
