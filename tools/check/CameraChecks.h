#pragma once

#include <json/value.h>

#include <vector>

#include "tools/check/Finding.h"
#include "tools/settings/SettingsDocument.h"

namespace tovrin::check {

// Every setting change (msg_id 2) in the presets, judged against one camera's
// settings: a setting it does not have, a value it does not offer, a setting it
// does not let be changed. All warnings, since the program sends each message as
// written and only the camera refuses it. Unsorted.
std::vector<Finding> checkAgainstCamera(const Json::Value& root,
                                        const std::vector<settings::CameraSetting>& camera);

}  // namespace tovrin::check
