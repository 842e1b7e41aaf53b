#include "tests/support/FakeCamera.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <utility>

#include "link/CameraProtocol.h"
#include "link/MessageFramer.h"
#include "link/MessageQueue.h"
#include "tests/support/LoopbackPair.h"
#include "util/JsonSupport.h"

namespace tovrin {

namespace {

// Refusals the program never acts on, so only this camera names them.
constexpr int kValueRefusedRval = -13;    // not a value the setting takes
constexpr int kUnknownMessageRval = -23;  // a msg_id the camera has no command for

// Compact JSON, or with spaces inside as firmware writes it.
std::string textOf(const Json::Value& value, bool spaced) {
  if (value.isObject()) {
    std::string out = spaced ? "{ " : "{";
    bool first = true;
    for (const std::string& name : value.getMemberNames()) {
      if (!first) out += spaced ? ", " : ",";
      first = false;
      // Passing the name through Json::Value quotes and escapes it.
      out += Json::Value(name).toStyledString();
      out.pop_back();  // toStyledString ends with a newline
      out += spaced ? ": " : ":";
      out += textOf(value[name], spaced);
    }
    return out + (spaced ? " }" : "}");
  }
  if (value.isArray()) {
    std::string out = "[";
    for (unsigned i = 0; i < value.size(); ++i) {
      if (i > 0) out += spaced ? ", " : ",";
      out += textOf(value[i], spaced);
    }
    return out + "]";
  }
  std::string scalar = value.toStyledString();
  scalar.pop_back();
  return scalar;
}

Json::Value reply(int rval, int msgId) {
  Json::Value message(Json::objectValue);
  message["rval"] = rval;
  message["msg_id"] = msgId;
  return message;
}

}  // namespace

FakeCamera::FakeCamera(std::vector<settings::CameraSetting> table, FakeCameraManner manner)
    : table_(std::move(table)), manner_(manner) {
  listener_ = listenOnLoopback(7878);
  if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
}

FakeCamera::~FakeCamera() {
  stop_ = true;
  // The thread must be done before listener_ is closed, as it may still be accepting on it.
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

std::vector<Json::Value> FakeCamera::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void FakeCamera::serve() {
  int fd = -1;
  while (!stop_ && fd < 0) fd = acceptWithin(listener_, 50);
  if (fd < 0) return;
  MessageFramer framer;
  while (!stop_) {
    pollfd entry{fd, POLLIN, 0};
    // The 50 ms limit lets the loop notice stop_ even when the client sends nothing.
    if (poll(&entry, 1, 50) <= 0) continue;
    char chunk[4096];
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    // The framer lives as long as the connection, the queue for one read: a single recv() may
    // complete several requests or none.
    MessageQueue queue;
    framer.receive(chunk, static_cast<std::size_t>(n), queue);
    for (; !queue.empty(); queue.pop()) {
      {
        // The lock is released before answering, so requests() does not wait through the pause of
        // a split reply. Recording comes first, so a client that has its reply can count on
        // finding the request listed.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(queue.front());
      }
      // A negative answerCount sets no limit. With 2, the third request is still recorded but gets
      // no reply.
      if (manner_.answerCount < 0 || answered_ < manner_.answerCount) {
        ++answered_;
        answer(fd, queue.front());
      }
    }
  }
  close(fd);
}

void FakeCamera::write(int fd, const std::string& text) { writeAll(fd, text); }

void FakeCamera::answer(int fd, const Json::Value& request) {
  std::string text = textOf(replyTo(request), manner_.spaced);
  if (manner_.rewrite) text = manner_.rewrite(request, text);
  std::string before, after;
  if (manner_.notifications) {
    Json::Value battery(Json::objectValue);
    battery["msg_id"] = kNotificationId;
    battery["type"] = "battery";
    battery["param"] = "81";
    before = textOf(battery, manner_.spaced) + "\n";
    after = R"({"msg_id":)" + std::to_string(kNotificationId) + R"(,"type":"vf_start"})";
  }
  if (manner_.split) {
    const std::size_t half = text.size() / 2;
    write(fd, before + text.substr(0, half));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    write(fd, text.substr(half) + after);
  } else {
    write(fd, before + text + after);
  }
}

Json::Value FakeCamera::replyTo(const Json::Value& request) {
  int msgId = 0;
  readInt(memberOf(request, "msg_id"), msgId);
  const Json::Value& token = memberOf(request, "token");
  if (msgId == kTokenRequestId) {
    if (manner_.refuseSession) return reply(kRefusedAnotherClientRval, kTokenReplyId);
    token_ = nextToken_++;
    Json::Value granted = reply(0, kTokenReplyId);
    granted["param"] = token_;
    return granted;
  }
  if (msgId != kSessionEndId && msgId != kSettingQueryId && msgId != kSetSettingId &&
      msgId != kAllSettingsId && msgId != kSettingOptionsId)
    return reply(kUnknownMessageRval, msgId);
  if (token_ == 0 || !token.isInt() || token.asInt() != token_)
    return reply(kTokenInvalidRval, msgId);
  if (msgId == kSessionEndId) {
    token_ = 0;
    return reply(0, kSessionEndId);
  }
  if (msgId == kAllSettingsId) {
    Json::Value all = reply(0, kAllSettingsId);
    all["param"] = Json::Value(Json::arrayValue);
    for (const settings::CameraSetting& setting : table_) {
      Json::Value entry(Json::objectValue);
      entry[setting.name] = setting.value;
      all["param"].append(entry);
    }
    return all;
  }
  const std::string name =
      memberOf(request, msgId == kSettingOptionsId ? "param" : "type").asString();
  for (settings::CameraSetting& setting : table_) {
    if (setting.name != name) continue;
    Json::Value found = reply(0, msgId);
    if (msgId == kSettingOptionsId) {
      found["param"] = name;
      found["permission"] = setting.readOnly ? "readonly" : "settable";
      found["options"] = Json::Value(Json::arrayValue);
      for (const std::string& option : setting.options) found["options"].append(option);
    } else if (msgId == kSettingQueryId) {
      found["type"] = name;
      found["param"] = setting.value;
    } else {
      const std::string value = memberOf(request, "param").asString();
      bool offered = false;
      for (const std::string& option : setting.options) offered = offered || option == value;
      if (setting.readOnly || !offered) return reply(kValueRefusedRval, kSetSettingId);
      setting.value = value;
      found["type"] = name;
    }
    return found;
  }
  return reply(kValueRefusedRval, msgId);
}

}  // namespace tovrin
