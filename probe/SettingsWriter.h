#pragma once

#include <string>
#include <vector>

#include "tools/settings/SettingsDocument.h"

namespace tovrin::probe {

// The camera settings document for `settings` (its form is in
// tools/settings/SettingsDocument.h), laid out one setting to an entry and
// ending with a newline. A text that is not UTF-8 is written in its hex form.
std::string settingsDocument(const std::vector<settings::CameraSetting>& settings);

}  // namespace tovrin::probe
