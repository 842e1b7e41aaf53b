// The drops of FrameScanner (link/FrameScanner.h): past unreadable data to the
// next '{', over a value nested too deep, and through the rest of one too long.
#include <cstring>

#include "link/FrameScanner.h"

namespace tovrin {

void FrameScanner::dropMessage(DropReason reason) {
  dropReason_ = reason;
  droppedTotal_ = 0;
  finishDrop(messageLength_);
}

void FrameScanner::beginDrop(DropReason reason) {
  dropReason_ = reason;
  droppedTotal_ = 0;
  if (reason == DropReason::TooDeep) {
    // Skip the deep value from its start, counting its brackets.
    mode_ = Mode::SkippingValue;
    skipOpen_ = 0;
    skipToken_ = Token::None;
    position_ = 0;
    skipLimit_ = maxValueSkip_;
    return;
  }
  if (reason == DropReason::TooLong && mode_ == Mode::Scanning) {
    // Scan on through the rest of the long value, letting its bytes go as they
    // are scanned: an object inside it is part of it, not a message of its own.
    mode_ = Mode::SkippingLong;
    skipLimit_ = position_ + maxValueSkip_;
    return;
  }
  // The search for the next '{' starts after the head's first byte, even in bytes
  // the failed attempt has seen: a message cut short by the next one is found that
  // way. But bytes seen by failed attempts are scanned again only once over in
  // all; after that the whole stretch they saw goes, so that framing stays linear
  // in what arrives, whatever it is.
  const std::size_t examined = position_;
  if (failedUpTo_ == 0) {
    rescanBudget_ = examined;
  } else {
    const std::size_t rescanned = examined < failedUpTo_ ? examined : failedUpTo_;
    rescanBudget_ = rescanBudget_ > rescanned ? rescanBudget_ - rescanned : 0;
  }
  if (examined > failedUpTo_) failedUpTo_ = examined;
  mode_ = Mode::Resyncing;
  // The last byte seen may itself be the '{' of the next message.
  position_ = rescanBudget_ > 0 || failedUpTo_ < 2 ? 1 : failedUpTo_ - 1;
}

FrameScanner::Outcome FrameScanner::finishDrop(std::size_t length) {
  droppedTotal_ += length;
  dropLength_ = length;
  shiftHead(length);
  reset();
  return Outcome::Dropped;
}

void FrameScanner::discardAll(std::size_t size) {
  discardLength_ = size;
  droppedTotal_ += size;
  shiftHead(size);
  position_ = 0;
}

FrameScanner::Outcome FrameScanner::scanResync(const char* data, std::size_t size) {
  if (position_ < size) {
    const void* brace = std::memchr(data + position_, '{', size - position_);
    if (brace) return finishDrop(static_cast<const char*>(brace) - data);
  }
  // No '{' yet: everything here goes, and the search goes on in what comes next.
  discardAll(size);
  return Outcome::NeedMore;
}

FrameScanner::Outcome FrameScanner::scanLong(const char* data, std::size_t size) {
  const Outcome outcome = scanValue(data, size);
  if (outcome == Outcome::Complete) return finishDrop(messageLength_);
  if (outcome == Outcome::Invalid) {
    // The long value was never a message: drop on up to the next '{', which may
    // be the very byte that broke it.
    mode_ = Mode::Resyncing;
    position_ -= 1;
    return scanResync(data, size);
  }
  if (outcome == Outcome::TooDeep) {
    // Deeper than the reader goes as well: count brackets from the byte that
    // would have opened a value one level too deep.
    mode_ = Mode::SkippingValue;
    skipOpen_ = open_.size();
    skipToken_ = Token::None;
    position_ -= 1;
    return scanSkip(data, size);
  }
  discardAll(size);
  if (droppedTotal_ > skipLimit_) {
    mode_ = Mode::Resyncing;
    open_.clear();
  }
  return Outcome::NeedMore;
}

FrameScanner::Outcome FrameScanner::scanSkip(const char* data, std::size_t size) {
  // Only brackets count here, so those in strings and comments must be passed over.
  for (std::size_t i = position_; i < size; ++i) {
    const char c = data[i];
    switch (skipToken_) {
      case Token::String:
        if (c == '\\') {
          skipToken_ = Token::StringEscape;
        } else if (c == '"') {
          skipToken_ = Token::None;
        }
        break;
      case Token::StringEscape:
        skipToken_ = Token::String;
        break;
      case Token::CommentStart:
        skipToken_ = c == '*' ? Token::BlockComment : c == '/' ? Token::LineComment : Token::None;
        break;
      case Token::LineComment:
        if (c == '\n' || c == '\r') skipToken_ = Token::None;
        break;
      case Token::BlockComment:
        if (c == '*') skipToken_ = Token::BlockCommentStar;
        break;
      case Token::BlockCommentStar:
        skipToken_ = c == '/'   ? Token::None
                     : c == '*' ? Token::BlockCommentStar
                                : Token::BlockComment;
        break;
      default:
        if (c == '"') {
          skipToken_ = Token::String;
        } else if (c == '/') {
          skipToken_ = Token::CommentStart;
        } else if (c == '{' || c == '[') {
          ++skipOpen_;
        } else if ((c == '}' || c == ']') && skipOpen_ > 0 && --skipOpen_ == 0) {
          return finishDrop(i + 1);
        }
        break;
    }
  }
  discardAll(size);
  if (droppedTotal_ > skipLimit_) {
    mode_ = Mode::Resyncing;
    dropReason_ = DropReason::TooLong;
  }
  return Outcome::NeedMore;
}

}  // namespace tovrin
