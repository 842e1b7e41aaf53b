#include <iostream>
#include <string>

#include "app/ModeController.h"
#include "link/CameraProtocol.h"
#include "util/JsonSupport.h"

namespace tovrin {

namespace {

// True when the reply's rval reads as 0; a missing rval counts as success, one
// that is not a number as failure.
bool succeeded(const Json::Value& message) {
  int rval = 0;
  return readInt(memberOf(message, "rval"), rval) && rval == 0;
}

bool refusedTheToken(const Json::Value& message) {
  int rval = 0;
  return readInt(memberOf(message, "rval"), rval) && rval == kTokenInvalidRval;
}

// Another client holds the session.
bool refusedAsTaken(const Json::Value& message) {
  int rval = 0;
  return readInt(memberOf(message, "rval"), rval) && rval == kRefusedAnotherClientRval;
}

// A token some firmware writes as a string of digits ("7"): the number it
// spells, when it fits in an int.
bool readDigitsToken(const Json::Value& param, int& out) {
  if (!param.isString()) return false;
  const std::string text = param.asString();
  if (text.empty() || text.size() > 10) return false;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 2147483647) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

void ModeController::handleMessage(const Json::Value& message) {
  std::cout << "handleMessage: " << styledForm(message) << std::endl;
  // Whatever the camera sends is only acted on where it has the expected kinds.
  if (!message.isObject() || !message.isMember("msg_id")) return;
  int id = 0;
  if (!readInt(message["msg_id"], id)) return;

  if (id == kTokenReplyId) std::cout << "TOKEN RESPONSE" << std::endl;
  // Whatever was refused, every later command would be refused too: the session
  // is over, as after a disconnect.
  if (refusedTheToken(message)) {
    std::cout << "TOKEN INVALID" << std::endl;
    endSession(SessionSetback::TokenInvalid);
    return;
  }

  std::string type;
  switch (id) {
    case kSettingReplyId:
      onSettingReply(message);
      return;
    case kModeSwitchId:
      if (!readString(memberOf(message, "type"), type)) return;
      if (type == "switch_to_cap_mode") {
        presets_.setMode("capture");
        onModeSwitch();
      } else if (type == "switch_to_rec_mode") {
        presets_.setMode("record");
        onModeSwitch();
      }
      return;
    case kTokenReplyId:
      onTokenReply(message);
      return;
    case kClientDisconnectedId:
      std::cout << "CLIENT DISCONNECTED" << std::endl;
      // Never answered: under either reading of 1793 another client wants the
      // camera, and it should have it.
      endSession(SessionSetback::Ended);
      return;
    default:
      std::cout << "MSG " << id << " not handled" << std::endl;
      return;
  }
}

void ModeController::onSettingReply(const Json::Value& message) {
  std::string type;
  if (!succeeded(message)) return;
  if (!readString(memberOf(message, "type"), type) || type != "system_mode") return;
  std::string mode;
  if (!readString(memberOf(message, "param"), mode)) return;
  const bool modeWasUnknown = presets_.mode().empty();
  // A switch between two sessions sets the mode, but its preset's messages
  // could not go out: the session's first report applies it all the same.
  const bool sessionStarts = camera_.hasToken() && sessionPresetDue_;
  presets_.setMode(mode);
  if (sessionStarts) sessionPresetDue_ = false;
  if (modeWasUnknown || sessionStarts) applyPreset(presets_.currentPresetIndex());
}

void ModeController::onTokenReply(const Json::Value& message) {
  // A refusal leaves the mode a switch between sessions set; a session held
  // already is not the one refused.
  if (refusedAsTaken(message) && !camera_.hasToken()) {
    camera_.endSession(elapsedMs(), SessionSetback::Refused);
  }
  if (!succeeded(message)) return;
  int granted = 0;
  const Json::Value& param = memberOf(message, "param");
  if (readDigitsToken(param, granted)) {
    std::cout << "The camera wrote the token as text: \"" << param.asString() << "\", taken as "
              << granted << std::endl;
  } else if (!readInt(param, granted)) {
    return;
  }
  if (!camera_.hasToken()) sessionPresetDue_ = true;
  camera_.useToken(granted);
  std::cout << " GOT A TOKEN!!! " << camera_.token() << std::endl;
  camera_.requestSystemMode();
}

void ModeController::endSession(SessionSetback why) {
  camera_.endSession(elapsedMs(), why);
  presets_.forgetMode();
}

}  // namespace tovrin
