#include "tools/sim/camera/CameraMode.h"

namespace tovrin::sim {

const char* modeName(CameraMode mode) { return mode == CameraMode::Capture ? "capture" : "record"; }

std::optional<CameraMode> parseMode(const std::string& name) {
  if (name == "capture") return CameraMode::Capture;
  if (name == "record") return CameraMode::Record;
  return std::nullopt;
}

CameraMode otherMode(CameraMode mode) {
  return mode == CameraMode::Capture ? CameraMode::Record : CameraMode::Capture;
}

}  // namespace tovrin::sim
