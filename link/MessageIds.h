#pragma once

// The ids of the camera's messages the program acts on, by their msg_id. A reply
// carries the msg_id of its request, so a request a preset sends with one of these
// ids gets a reply the program takes for its own (the checker warns on it).
constexpr int kSettingReplyId = 1;  // with "type" "system_mode": the camera's mode
constexpr int kModeSwitchId = 7;
constexpr int kTokenReplyId = 257;
constexpr int kClientDisconnectedId = 1793;
