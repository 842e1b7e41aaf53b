#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "link/FrameScanner.h"
#include "link/MessageQueue.h"

namespace tovrin {

// Most the receive buffer holds of one message that has not completed: the
// longest message the program takes from the camera.
constexpr std::size_t kMaxReceiveBuffer = 1024 * 1024;

// What framing let go of instead of a message.
struct FrameDrop {
  // Unreadable: data that is no message (up to the next '{'); TooDeep: a message
  // nested deeper than kMessageDepthLimit (util/JsonSupport.h); TooLong: one
  // longer than the framer's longest message.
  FrameScanner::DropReason reason;
  // How many bytes went; for a framer that stops, the bytes it kept in pending().
  std::size_t bytes;
};

// Turns the camera's byte stream into whole JSON messages: bytes go in as they
// are read, each complete message comes out once, parsed by JsonCpp's classic
// reader. It owns the bytes not yet used, where scanning stands in them, and what
// to do with what can never become a message.
//
// Every drop is told to the report given at construction, from within receive,
// in stream order; nobody else decides or finishes one.
class MessageFramer {
 public:
  enum class OnDrop {
    // Skips to the next message and goes on; the report comes when the drop
    // ends, with all the bytes it took.
    Skip,
    // Frames nothing more; the report comes at once.
    Stop,
  };
  using Report = std::function<void(const FrameDrop&)>;

  // As the program frames the camera's stream: messages of up to
  // kMaxReceiveBuffer bytes, drops skipped and logged (logFrameDrop).
  MessageFramer();
  MessageFramer(std::size_t longestMessage, OnDrop onDrop, Report report);

  // Takes `size` more bytes of the stream and queues every message they
  // complete, in order. True when at least one was queued.
  bool receive(const char* bytes, std::size_t size, MessageQueue& queue);

  // The bytes received and neither framed nor dropped yet.
  const std::string& pending() const { return buffer_; }
  bool stopped() const { return stopped_; }

 private:
  std::size_t longestMessage_;
  OnDrop onDrop_;
  Report report_;
  std::string buffer_;
  // Where framing stands in buffer_, so that no byte is scanned twice.
  FrameScanner scanner_;
  bool stopped_ = false;
};

// The program's log line for a drop: "Dropped N bytes of ...".
void logFrameDrop(const FrameDrop& drop);

}  // namespace tovrin
