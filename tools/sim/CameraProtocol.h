#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/sim/CameraMode.h"

// The part of the firmware's command service the program talks to.
constexpr int kTokenRequestId = 257;
constexpr int kQueryId = 1;
constexpr int kNotificationId = 7;
constexpr int kClientDisconnectedId = 1793;

struct CameraState {
  CameraMode mode = CameraMode::Capture;  // where the mode switch stands
  // A mode of another name the camera reports (a script's "mode NAME") until
  // the switch is moved; empty for the switch's own mode.
  std::string otherMode;
  // The value the next token grant hands out; each grant takes a new one.
  int64_t nextToken = 1;
  // The session token in force, if one was granted and not withdrawn since.
  std::optional<int64_t> token;
};

// The name the camera gives as its system mode.
std::string reportedMode(const CameraState& state);

// The firmware's answer to one framed message from the program, or nothing when
// the text is not a JSON object with an integer msg_id. Granting a token changes
// `state`.
std::optional<std::string> answerTo(const std::string& text, CameraState& state);

// What the camera sends on its own.
std::string switchNotice(CameraMode now);
std::string clientDisconnectedNotice();
