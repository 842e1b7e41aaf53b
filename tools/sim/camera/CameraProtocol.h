#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/sim/camera/CameraMode.h"
#include "tools/sim/camera/CameraSettings.h"

namespace tovrin::sim {

// The firmware's command service, as far as the simulated camera plays it.
constexpr int kQueryId = 1;
constexpr int kSetId = 2;
constexpr int kListAllId = 3;
constexpr int kNotificationId = 7;
constexpr int kOptionsId = 9;
constexpr int kBatteryId = 13;
constexpr int kViewfinderStartId = 259;
constexpr int kViewfinderStopId = 260;
constexpr int kRecordStartId = 513;
constexpr int kRecordStopId = 514;
constexpr int kRecordTimeId = 515;
constexpr int kPhotoId = 769;
constexpr int kTokenRequestId = 257;
constexpr int kEndSessionId = 258;
constexpr int kClientDisconnectedId = 1793;

// Reply codes the simulated camera answers with.
constexpr int kOperationFailed = -1;
constexpr int kSessionTaken = -3;
constexpr int kInvalidToken = -4;
constexpr int kInvalidCommand = -9;
constexpr int kInvalidValue = -13;
constexpr int kInvalidOperation = -14;
constexpr int kBusy = -21;
constexpr int kUnknownId = -23;

// The setting the mode switch moves; its value is always the switch's position.
// The second family names its mode camera_mode, with values of its own.
constexpr const char* kSystemMode = "system_mode";
constexpr const char* kCameraMode = "camera_mode";

// How the camera treats a token request while another client holds the session
// (tools/sim/camera/SessionOwnership.h): it asks the holder with 1793, or refuses with -3.
enum class SessionReading { Question, Refusal };

// The text of what the camera sends: as the firmware writes it (a space after
// '{', ':' and ',' and before '}', rval before msg_id, '/' escaped as "\/"),
// compact with msg_id first, or compact with rval first as the second family
// writes it.
enum class ReplyStyle { Firmware, Compact, CompactRvalFirst };

struct CameraState {
  CameraMode mode = CameraMode::Capture;  // where the mode switch stands
  // A mode of another name the camera reports (a script's "mode NAME") until
  // the switch is moved; empty for the switch's own mode.
  std::string reportedName;
  // The value the next token grant hands out; each grant takes a new one.
  int64_t nextToken = 1;
  // The session token in force, if one was granted and not withdrawn since.
  std::optional<int64_t> token;
  // Another client (the phone app) holds the session: token requests are refused.
  // The session rules (SessionOwnership.h) keep it equal to holder being the
  // script's client.
  bool otherClientHolds = false;
  SessionReading reading = SessionReading::Question;
  ReplyStyle replies = ReplyStyle::Firmware;
  // Whether msg_id 9 is answered (else -23), and whether a system_mode change by
  // msg_id 2 is followed by the switch notification, as some firmware does.
  bool answersOptions = true;
  bool notifiesModeChange = false;
  // The setting that holds the mode: kSystemMode, or kCameraMode for the second
  // family, whose every mode change is notified with the new mode as its type.
  std::string modeSetting = kSystemMode;
  // msg_id 13's param as a number rather than a text.
  bool batteryAsNumber = false;
  // The charge msg_id 13 reports, in percent, and whether on the adapter.
  std::string charge = "86";
  bool onAdapter = false;
  // Who holds the session, and who waits for the holder's answer to 1793 since
  // when (SessionOwnership.h's client numbers; -1 for none).
  int holder = -1;
  int asking = -1;
  int64_t askedAtMs = 0;
  CameraSettings settings = defaultCameraSettings();
  // The viewfinder stream runs (259 until 260); the camera records (513 until
  // 514), since recordingSinceMs; the number of the next file it writes.
  bool viewfinder = false;
  bool recording = false;
  int64_t recordingSinceMs = 0;
  int nextFile = 1;
  // Now, as the camera's owner last told it (ms since listening): what a
  // recording's length and a busy spell count from.
  int64_t clockMs = 0;
  // When the mode last switched, if it did.
  std::optional<int64_t> switchedAtMs;
};

struct Answer {
  std::string text;
  int rval = 0;
  // For a refusal: why, in words, e.g. "not a value this camera offers".
  std::string why;
  // Sent right after the reply: the switch notification after a mode change,
  // the notifications of a recording or a photo (objects back to back).
  std::string then;
};

// A camera in `mode` with `settings`, behaving as their document says (who gets
// the session, the text of its replies, msg_id 9, the notice after a
// system_mode change): the one reading of a camera document, for the simulator
// and the page alike.
CameraState cameraPlaying(CameraSettings settings, CameraMode mode);

// The mode switched now (the switch, its notification, or a system_mode change).
void modeSwitched(CameraState& state);

// The name the camera gives as its mode: "capture" or "record", or for the
// second family "normal_capture" or "normal_record", unless a script named another.
std::string reportedMode(const CameraState& state);
// What the camera sends when its mode changed.
std::string modeNotice(const CameraState& state);

// The firmware's answer to one framed message from the program, or nothing when
// the text is not a JSON object with an integer msg_id. A token grant or a
// setting changed changes `state`.
std::optional<Answer> answerTo(const std::string& text, CameraState& state);

// "-13, not a value this camera offers": how the desk shows a refusal.
std::string refusalText(const Answer& answer);

// A token grant, and a refusal of a request with msg_id `id`.
std::string tokenGrant(int64_t token, ReplyStyle style);
std::string refusalReply(int id, int rval, ReplyStyle style);

// What the camera sends on its own.
std::string switchNotice(CameraMode now, ReplyStyle style);
std::string clientDisconnectedNotice(ReplyStyle style);
// A notification of any type; no "param" member when `param` is empty.
std::string notification(const std::string& type, const std::string& param, ReplyStyle style);

}  // namespace tovrin::sim
