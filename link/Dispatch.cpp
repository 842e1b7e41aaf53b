/*
 * Acts on one parsed camera message, chosen by its msg_id, and keeps token and cameraMode in step
 * with the session. A granted token leads to requestSystemMode(); a system_mode reply then fills
 * cameraMode and, if that was empty, applies the current preset. A disconnect clears both, so a
 * new session goes through the same steps.
 */
#include <iostream>
#include <string>

#include "app/ModeController.h"
#include "link/MessageIds.h"
#include "util/JsonSupport.h"

namespace {

// True when the reply's rval reads as 0; a missing rval counts as success, one
// that is not a number as failure.
bool succeeded(const Json::Value& message) {
  int rval = 0;
  return readInt(memberOf(message, "rval"), rval) && rval == 0;
}

}  // namespace

void ModeController::handleMessage(const Json::Value& message) {
  std::cout << "handleMessage: " << styledForm(message) << std::endl;
  // Whatever the camera sends is only acted on where it has the expected kinds.
  if (!message.isObject() || !message.isMember("msg_id")) return;
  int id = 0;
  if (!readInt(message["msg_id"], id)) return;

  std::string type;
  switch (id) {
    case kSettingReplyId: {
      if (!succeeded(message)) return;
      if (!readString(memberOf(message, "type"), type) || type != "system_mode") return;
      std::string mode;
      if (!readString(memberOf(message, "param"), mode)) return;
      // Read before the assignment below overwrites it: a reply that comes while the mode is known
      // updates cameraMode without applying the preset again.
      const bool modeWasUnknown = cameraMode.empty();
      cameraMode = mode;
      if (modeWasUnknown) applyPreset(currentPresetIndex());
      return;
    }
    case kModeSwitchId:
      if (!readString(memberOf(message, "type"), type)) return;
      if (type == "switch_to_cap_mode") {
        cameraMode = "capture";
        onModeSwitch();
      } else if (type == "switch_to_rec_mode") {
        cameraMode = "record";
        onModeSwitch();
      }
      return;
    case kTokenReplyId: {
      std::cout << "TOKEN RESPONSE" << std::endl;
      if (!succeeded(message)) return;
      int granted = 0;
      // A param that does not read as a number leaves the old token in place.
      if (!readInt(memberOf(message, "param"), granted)) return;
      token = granted;
      std::cout << " GOT A TOKEN!!! " << token << std::endl;
      requestSystemMode();
      return;
    }
    case kClientDisconnectedId:
      std::cout << "CLIENT DISCONNECTED" << std::endl;
      token = -1;
      // Stamped as if a request had just gone out, so a wait measured from it starts at the
      // disconnect.
      lastTokenRequestMs = elapsedMs();
      cameraMode = "";
      return;
    default:
      std::cout << "MSG " << id << " not handled" << std::endl;
      return;
  }
}
