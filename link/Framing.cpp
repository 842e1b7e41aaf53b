#include "link/Framing.h"

#include <json/reader.h>
#include <json/value.h>

#include <iostream>
#include <optional>
#include <utility>

#include "util/JsonSupport.h"

namespace {

void logDrop(const FrameScanner& scanner) {
  std::cout << "Dropped " << scanner.droppedTotal() << " bytes ";
  switch (scanner.dropReason()) {
    case FrameScanner::DropReason::Unreadable:
      std::cout << "of unreadable data from the camera";
      break;
    case FrameScanner::DropReason::TooDeep:
      std::cout << "of a message nested deeper than " << kMessageDepthLimit << " levels";
      break;
    case FrameScanner::DropReason::TooLong:
      std::cout << "of a message longer than " << kMaxReceiveBuffer << " bytes";
      break;
  }
  std::cout << std::endl;
}

}  // namespace

bool frameMessages(std::string& buffer, FrameScanner& scanner, MessageQueue& queue) {
  // One reader for all the messages of this pass, made only when one is complete:
  // most reads of a long message complete none, and a reader costs allocations.
  std::optional<Json::Reader> reader;
  bool pushed = false;
  std::size_t head = 0;
  for (;;) {
    const char* data = buffer.data() + head;
    const std::size_t size = buffer.size() - head;
    const FrameScanner::Outcome outcome = scanner.scan(data, size);
    if (outcome == FrameScanner::Outcome::NeedMore) {
      head += scanner.discardLength();
      if (scanner.dropping() || buffer.size() - head <= kMaxReceiveBuffer) break;
      scanner.beginDrop(FrameScanner::DropReason::TooLong);
    } else if (outcome == FrameScanner::Outcome::Complete &&
               scanner.valueLength() > kMaxReceiveBuffer) {
      // Completed by the read that took it past the limit: as long as one that
      // did not complete, and dropped as one.
      scanner.dropMessage(FrameScanner::DropReason::TooLong);
      head += scanner.dropLength();
      logDrop(scanner);
    } else if (outcome == FrameScanner::Outcome::Complete) {
      if (!reader) reader.emplace();
      Json::Value message;
      if (parseJsonWith(*reader, data, data + scanner.messageLength(), message) ==
          ParseResult::Parsed) {
        queue.push(std::move(message));
        pushed = true;
        head += scanner.messageLength();
        scanner.messageTaken();
      } else {
        scanner.beginDrop(FrameScanner::DropReason::Unreadable);
      }
    } else if (outcome == FrameScanner::Outcome::Invalid) {
      scanner.beginDrop(FrameScanner::DropReason::Unreadable);
    } else if (outcome == FrameScanner::Outcome::TooDeep) {
      scanner.beginDrop(FrameScanner::DropReason::TooDeep);
    } else {
      head += scanner.dropLength();
      logDrop(scanner);
    }
  }
  buffer.erase(0, head);
  return pushed;
}
