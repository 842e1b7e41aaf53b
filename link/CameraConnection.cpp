#include "link/CameraConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>

#include "link/CameraProtocol.h"
#include "platform/CameraLink.h"
#include "platform/StopFlags.h"
#include "util/WireForm.h"

namespace tovrin {

namespace {

constexpr std::size_t kReceiveChunk = 4096;
constexpr uint32_t kTokenRetryMs = 5000;
constexpr uint32_t kLongestTokenRetryMs = 120000;
// A session held this long means the other client is gone: the wait starts over.
constexpr uint32_t kLongSessionMs = 120000;

const char* setbackReason(SessionSetback why) {
  switch (why) {
    case SessionSetback::Ended:
      return "the camera ended the session";
    case SessionSetback::Refused:
      return "the camera refused a session";
    case SessionSetback::TokenInvalid:
      return "the camera refused the token";
  }
  return "";
}

}  // namespace

bool CameraConnection::connect() {
  link_ = -1;
  bool created = false;
  const int link = openCameraLink(created);
  const int why = errno;
  if (!created) std::cout << "ERROR creating socket" << std::endl;
  if (link < 0) {
    // The reason on a line of its own: readers of the log match the line above whole.
    std::cout << "ERROR connecting" << std::endl;
    std::cout << "Could not connect: " << std::strerror(why) << std::endl;
    return false;
  }
  attach(link);
  return true;
}

void CameraConnection::attach(int link) { link_ = link; }

void CameraConnection::close() {
  std::cout << "closeConnection()" << std::endl;
  if (link_ >= 0) {
    closeCameraLink(link_);
    link_ = -1;
  }
  outgoing_.clear();
  outgoingSent_ = 0;
  waitingBytes_ = 0;
  stopRequested = 1;
}

bool CameraConnection::receive(MessageQueue& queue, uint32_t waitMs) {
  // kNothingDue, and anything past what an int holds, is a wait with no limit.
  const int timeoutMs = waitMs > 0x7FFFFFFFu ? -1 : static_cast<int>(waitMs);
  const LinkWait wait = waitForCameraBytes(link_, timeoutMs, waitingBytes() > 0);
  // A signal that asked for no stop (a reload) only cut this wait short.
  if (wait == LinkWait::Interrupted && stopRequested == 0) return false;
  if (wait == LinkWait::Interrupted || wait == LinkWait::Failed) {
    std::cout << "SOCKET ERROR" << std::endl;
    close();
    return false;
  }
  // Room to send: the next pass hands over what waits.
  if (wait == LinkWait::Nothing || wait == LinkWait::Writable) return false;

  char chunk[kReceiveChunk];
  const long received = receiveCameraBytes(link_, chunk, sizeof chunk);
  if (received <= 0) {
    std::cout << "No bytes available on readable socket, closing connection" << std::endl;
    close();
    return false;
  }
  return framer_.receive(chunk, static_cast<std::size_t>(received), queue);
}

void CameraConnection::send(const Json::Value& message) { queue(stampedText(message), false); }

void CameraConnection::sendPresetMessage(const Json::Value& message,
                                         const StampableWireForm* form) {
  // The form built at load is for a session's token; without one the message
  // goes as it is.
  queue(form != nullptr && token_ != -1 ? stampedWireForm(*form, token_) : stampedText(message),
        true);
}

std::string CameraConnection::stampedText(const Json::Value& message) const {
  if (message.isMember("token") || token_ == -1) return wireForm(message);
  Json::Value stamped = message;
  stamped["token"] = token_;
  return wireForm(stamped);
}

void CameraConnection::queue(std::string text, bool ofPreset) {
  std::cout << "SENDING MESSAGE: " << text << std::endl;
  if (link_ < 0) return;
  if (!outgoing_.empty() && waitingBytes_ + text.size() > kMostWaitingBytes) {
    std::cout << "The camera is not reading: dropped this message of " << text.size() << " bytes, "
              << waitingBytes_ << " bytes are still waiting to be sent" << std::endl;
    return;
  }
  waitingBytes_ += text.size();
  outgoing_.push_back(Outgoing{std::move(text), ofPreset});
  sendWaiting();
}

void CameraConnection::dropReplacedPresetMessages() {
  // The first message has started once the camera took a byte of it.
  const auto unstarted = outgoing_.begin() + (outgoingSent_ > 0 ? 1 : 0);
  std::size_t messages = 0;
  std::size_t bytes = 0;
  const auto kept = std::remove_if(unstarted, outgoing_.end(), [&](const Outgoing& waiting) {
    if (!waiting.ofPreset) return false;
    ++messages;
    bytes += waiting.bytes.size();
    return true;
  });
  if (messages == 0) return;
  outgoing_.erase(kept, outgoing_.end());
  waitingBytes_ -= bytes;
  std::cout << "Replaced before the camera took them: dropped " << messages
            << (messages == 1 ? " message" : " messages") << " of the preset before, " << bytes
            << " bytes" << std::endl;
}

void CameraConnection::sendWaiting() {
  while (!outgoing_.empty() && link_ >= 0) {
    const std::string& bytes = outgoing_.front().bytes;
    const long taken =
        sendCameraBytes(link_, bytes.data() + outgoingSent_, bytes.size() - outgoingSent_);
    // A failed link drops what waits; receiving finds the link closed.
    if (taken < 0) {
      outgoing_.clear();
      outgoingSent_ = 0;
      waitingBytes_ = 0;
      return;
    }
    outgoingSent_ += static_cast<std::size_t>(taken);
    waitingBytes_ -= static_cast<std::size_t>(taken);
    if (outgoingSent_ < bytes.size()) return;
    // Given back as soon as it is sent: a long message must not stay resident
    // while the camera takes the next ones.
    outgoing_.pop_front();
    outgoingSent_ = 0;
  }
}

void CameraConnection::requestToken(uint32_t nowMs) {
  // A request made at elapsed time 0 counts too: a second one would make the
  // camera revoke the token it grants for the first.
  if (requestMade_ && nowMs - lastRequestMs_ <= retryWaitMs()) return;
  requestMade_ = true;
  lastRequestMs_ = nowMs;
  Json::Value request(Json::objectValue);
  request["msg_id"] = kTokenRequestId;
  request["token"] = 0;
  send(request);
}

uint32_t CameraConnection::msUntilTokenRequest(uint32_t nowMs) const {
  if (hasToken()) return kNothingDue;
  if (!requestMade_) return 0;
  return msUntil(lastRequestMs_ + retryWaitMs() + 1, nowMs);
}

void CameraConnection::requestSystemMode() {
  Json::Value request(Json::objectValue);
  request["msg_id"] = kSettingQueryId;
  request["type"] = "system_mode";
  send(request);
}

uint32_t CameraConnection::retryWaitMs() const {
  uint32_t wait = kTokenRetryMs;
  for (uint32_t setback = 1; setback < setbacks_ && wait < kLongestTokenRetryMs; ++setback) {
    wait *= 2;
  }
  return wait < kLongestTokenRetryMs ? wait : kLongestTokenRetryMs;
}

void CameraConnection::endSession(uint32_t nowMs, SessionSetback why) {
  // The session was won by the last request, a round trip before it was granted.
  if (hasToken() && requestMade_ && nowMs - lastRequestMs_ >= kLongSessionMs) setbacks_ = 0;
  if (why != SessionSetback::TokenInvalid && setbacks_ < kLongestTokenRetryMs / kTokenRetryMs) {
    ++setbacks_;
  }
  token_ = -1;
  requestMade_ = true;
  lastRequestMs_ = nowMs;
  std::cout << "Next token request in " << retryWaitMs() / 1000 << " s: " << setbackReason(why)
            << std::endl;
}

}  // namespace tovrin
