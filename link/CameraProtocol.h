#pragma once

namespace tovrin {

// The msg_id of each message of the camera's command service that the program,
// the probe or the checker sends or reads, and the rval codes they act on. A
// reply carries the msg_id of its request, so a request a preset sends with one
// of the ids the program reads gets a reply the program takes for its own (the
// checker warns on it). The simulator keeps a table of its own, as a witness.

// Requests.
constexpr int kSettingQueryId = 1;  // "type" names the setting, the reply's "param" holds it
constexpr int kSetSettingId = 2;
constexpr int kAllSettingsId = 3;
constexpr int kSettingOptionsId = 9;
constexpr int kTokenRequestId = 257;
constexpr int kSessionEndId = 258;

// Replies and notifications.
constexpr int kSettingReplyId = kSettingQueryId;  // with "type" "system_mode": the camera's mode
constexpr int kNotificationId = 7;                // "type" says what happened
constexpr int kModeSwitchId = kNotificationId;    // with "type" "switch"
constexpr int kTokenReplyId = kTokenRequestId;
constexpr int kClientDisconnectedId = 1793;

// A reply's rval: another client holds the session; the command's token is
// missing or no longer valid.
constexpr int kRefusedAnotherClientRval = -3;
constexpr int kTokenInvalidRval = -4;

}  // namespace tovrin
