#pragma once

#include <optional>
#include <string>

namespace tovrin::sim {

// The two positions of the camera's mode switch.
enum class CameraMode { Capture, Record };

// "capture" or "record", as the firmware names them.
const char* modeName(CameraMode mode);
std::optional<CameraMode> parseMode(const std::string& name);
CameraMode otherMode(CameraMode mode);

}  // namespace tovrin::sim
