#pragma once

#include <json/value.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/settings/SettingsDocument.h"

namespace tovrin {

// How the fake camera answers, beyond its table.
struct FakeCameraManner {
  bool spaced = false;         // replies laid out as firmware writes them: { "rval": 0, ... }
  bool notifications = false;  // notifications before and after every reply, in the same write
  bool split = false;          // every reply in two writes, a pause between
  bool refuseSession = false;  // 257 answered -3: another client holds the session
  int answerCount = -1;        // answers only this many requests, then reads on in silence
  // When set, what is written in place of the reply to `request` (its text given).
  std::function<std::string(const Json::Value& request, const std::string& reply)> rewrite;
};

// A camera's command service on 127.0.0.1:7878, played by a thread of the test
// from a settings table: one connection, answered as the firmware does (257, 258,
// 1, 3, 9; -4 without the current token, -23 for another msg_id). For tools that
// ask a camera; the test runs in a private network of its own.
class FakeCamera {
 public:
  FakeCamera(std::vector<settings::CameraSetting> table, FakeCameraManner manner);
  ~FakeCamera();
  FakeCamera(const FakeCamera&) = delete;
  FakeCamera& operator=(const FakeCamera&) = delete;

  bool listening() const { return listener_ >= 0; }
  // Every request that arrived, in order.
  std::vector<Json::Value> requests() const;

 private:
  void serve();
  void answer(int fd, const Json::Value& request);
  Json::Value replyTo(const Json::Value& request);
  void write(int fd, const std::string& text);

  std::vector<settings::CameraSetting> table_;
  FakeCameraManner manner_;
  int listener_ = -1;
  int token_ = 0;  // 0: no session
  int nextToken_ = 1;
  int answered_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<Json::Value> requests_;
  std::thread thread_;
};

}  // namespace tovrin
