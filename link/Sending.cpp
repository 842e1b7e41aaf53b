#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <iostream>
#include <string>

#include "app/ModeController.h"
#include "link/WireForm.h"

namespace {

constexpr int kTokenRequestId = 257;
constexpr int kSettingQueryId = 1;
constexpr uint32_t kTokenRetryMs = 5000;

// How long a send the camera is not reading waits before it looks at the stop
// flag again: a stop that lands just before a wait begins is seen this late.
constexpr int kStopCheckMs = 50;

// Writes all of `text`, going on after a partial send or an interrupted one until
// a stop is asked for: a camera that stopped reading must not hold the program
// past its stop signal. A closed peer must not raise SIGPIPE, which would end the
// process.
void sendAll(int sock, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size() && stopRequested == 0) {
    const ssize_t n =
        send(sock, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable{sock, POLLOUT, 0};
      poll(&writable, 1, kStopCheckMs);
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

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
  sendAll(sock, text);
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
