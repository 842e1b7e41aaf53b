#include <iostream>
#include <string>

#include "app/ModeController.h"
#include "link/CameraProtocol.h"
#include "link/WireForm.h"
#include "platform/CameraLink.h"

namespace {

constexpr uint32_t kTokenRetryMs = 5000;

}  // namespace

void ModeController::sendMessage(const Json::Value& message) {
  std::string text;
  if (message.isMember("token") || token == -1) {
    text = wireForm(message);
  } else {
    Json::Value stamped = message;
    stamped["token"] = token;
    text = wireForm(stamped);
  }
  std::cout << "SENDING MESSAGE: " << text << std::endl;
  sendCameraBytes(sock, text);
}

void ModeController::requestToken() {
  const uint32_t now = elapsedMs();
  // A request made at elapsed time 0 counts too: a second one would make the
  // camera revoke the token it grants for the first.
  if (tokenRequestMade && now - lastTokenRequestMs <= kTokenRetryMs) return;
  tokenRequestMade = true;
  lastTokenRequestMs = now;
  Json::Value request(Json::objectValue);
  request["msg_id"] = kTokenRequestId;
  request["token"] = 0;
  sendMessage(request);
}

void ModeController::requestSystemMode() {
  Json::Value request(Json::objectValue);
  request["msg_id"] = kSettingQueryId;
  request["type"] = "system_mode";
  sendMessage(request);
}
