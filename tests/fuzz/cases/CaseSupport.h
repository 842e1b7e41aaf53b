#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovrin {

// What the fuzz targets and the replay of their committed inputs share.

// The bytes of a fuzz input as text.
inline std::string textOf(const uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A configuration with a preset per mode that lights an LED and sends a message,
// so camera messages that apply presets reach the LED and sending code.
extern const char kSmallConfig[];

class ModeController;
// Gives `controller` kSmallConfig and a session's token: where the camera-stream
// cases start.
void startWithSmallConfig(ModeController& controller);

}  // namespace tovrin
