#pragma once

#include <json/value.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace tovrin {

// First-in, first-out queue of received messages for one loop pass. Unlike
// std::deque it allocates nothing until a message is pushed, so an idle pass
// stays off the heap.
class MessageQueue {
 public:
  bool empty() const { return head_ == items_.size(); }
  std::size_t size() const { return items_.size() - head_; }
  const Json::Value& front() const { return items_[head_]; }
  Json::Value& front() { return items_[head_]; }
  void push(const Json::Value& message) { items_.push_back(message); }
  void push(Json::Value&& message) { items_.push_back(std::move(message)); }
  void pop() { ++head_; }

 private:
  std::vector<Json::Value> items_;
  std::size_t head_ = 0;
};

}  // namespace tovrin
