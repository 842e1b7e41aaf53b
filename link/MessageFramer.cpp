#include "link/MessageFramer.h"

#include <json/reader.h>
#include <json/value.h>

#include <iostream>
#include <optional>
#include <utility>

#include "util/JsonSupport.h"

namespace tovrin {

using DropReason = FrameScanner::DropReason;
using Outcome = FrameScanner::Outcome;

namespace {

// The most capacity an empty receive buffer keeps: sixteen reads of 4 KiB.
constexpr std::size_t kKeptCapacity = 64 * 1024;

}  // namespace

MessageFramer::MessageFramer() : MessageFramer(kMaxReceiveBuffer, OnDrop::Skip, logFrameDrop) {}

MessageFramer::MessageFramer(std::size_t longestMessage, OnDrop onDrop, Report report)
    : longestMessage_(longestMessage),
      onDrop_(onDrop),
      report_(std::move(report)),
      // A value too deep or too long is skipped whole for as much again as a
      // message may hold, no more.
      scanner_(longestMessage) {}

bool MessageFramer::receive(const char* bytes, std::size_t size, MessageQueue& queue) {
  if (stopped_) return false;
  buffer_.append(bytes, size);
  // One reader for all the messages of this pass, made only when one is complete:
  // most reads of a long message complete none, and a reader costs allocations.
  std::optional<Json::Reader> reader;
  bool queued = false;
  std::size_t head = 0;
  for (;;) {
    const char* data = buffer_.data() + head;
    const Outcome outcome = scanner_.scan(data, buffer_.size() - head);
    DropReason reason;
    if (outcome == Outcome::NeedMore) {
      head += scanner_.discardLength();
      if (scanner_.dropping() || buffer_.size() - head <= longestMessage_) break;
      reason = DropReason::TooLong;
    } else if (outcome == Outcome::Dropped) {
      head += scanner_.dropLength();
      report_(FrameDrop{scanner_.dropReason(), scanner_.droppedTotal()});
      continue;
    } else if (outcome == Outcome::Invalid) {
      reason = DropReason::Unreadable;
    } else if (outcome == Outcome::TooDeep) {
      reason = DropReason::TooDeep;
    } else if (scanner_.valueLength() > longestMessage_) {
      reason = DropReason::TooLong;
    } else {
      if (!reader) reader.emplace();
      Json::Value message;
      if (parseJsonWith(*reader, data, data + scanner_.messageLength(), message) ==
          ParseResult::Parsed) {
        queue.push(std::move(message));
        queued = true;
        head += scanner_.messageLength();
        scanner_.messageTaken();
        continue;
      }
      reason = DropReason::Unreadable;
    }

    if (onDrop_ == OnDrop::Stop) {
      buffer_.erase(0, head);
      stopped_ = true;
      report_(FrameDrop{reason, buffer_.size()});
      return queued;
    }
    if (outcome == Outcome::Complete && reason == DropReason::TooLong) {
      // Completed by the read that took it past the limit: as long as one that
      // did not complete, and dropped as one.
      scanner_.dropMessage(reason);
      head += scanner_.dropLength();
      report_(FrameDrop{reason, scanner_.droppedTotal()});
    } else {
      scanner_.beginDrop(reason);
    }
  }
  buffer_.erase(0, head);
  // A burst of megabytes must not stay resident for the rest of the run: once
  // it is framed, the buffer is given back, unless it is no larger than a few
  // ordinary reads, which it would only take again.
  if (buffer_.empty() && buffer_.capacity() > kKeptCapacity) std::string().swap(buffer_);
  return queued;
}

void logFrameDrop(const FrameDrop& drop) {
  std::cout << "Dropped " << drop.bytes << " bytes ";
  switch (drop.reason) {
    case DropReason::Unreadable:
      std::cout << "of unreadable data from the camera";
      break;
    case DropReason::TooDeep:
      std::cout << "of a message nested deeper than " << kMessageDepthLimit << " levels";
      break;
    case DropReason::TooLong:
      std::cout << "of a message longer than " << kMaxReceiveBuffer << " bytes";
      break;
  }
  std::cout << std::endl;
}

}  // namespace tovrin
