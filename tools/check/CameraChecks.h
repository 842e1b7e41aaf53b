#pragma once

#include <json/value.h>

#include <vector>

#include "tools/check/Finding.h"
#include "tools/settings/SettingsDocument.h"

namespace tovrin::check {

// Every setting change (msg_id 2) in the presets, judged against one camera's
// settings: a setting it does not have, a value it does not offer, a setting it
// does not let be changed. All warnings, since the program sends each message as
// written and only the camera refuses it. Each preset is followed from the
// document's values: what its earlier changes set, and whether it has started
// recording (513 until 514) or the viewfinder (259 until 260), under which
// `behaviour` may refuse some settings. Unsorted.
std::vector<Finding> checkAgainstCamera(const Json::Value& root,
                                        const std::vector<settings::CameraSetting>& camera,
                                        const settings::CameraBehaviour* behaviour = nullptr);

}  // namespace tovrin::check
