#include "link/FrameScanner.h"

#include <cstring>

#include "util/JsonSupport.h"

namespace tovrin {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isEscapeChar(char c) {
  return c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' ||
         c == 't';
}

}  // namespace

// A value is skipped whole only for maxValueSkip bytes. Past that the drop goes on
// up to the next '{': a head that never closes (a message cut short by a camera
// restart) must not swallow every message after it.
FrameScanner::FrameScanner(std::size_t maxValueSkip) : maxValueSkip_(maxValueSkip) {
  open_.reserve(kMessageDepthLimit);
}

void FrameScanner::messageTaken() {
  shiftHead(messageLength_);
  reset();
}

void FrameScanner::dropMessage(DropReason reason) {
  dropReason_ = reason;
  droppedTotal_ = 0;
  finishDrop(messageLength_);
}

void FrameScanner::shiftHead(std::size_t length) {
  failedUpTo_ = failedUpTo_ > length ? failedUpTo_ - length : 0;
}

void FrameScanner::reset() {
  mode_ = Mode::Scanning;
  expect_ = Expect::Value;
  token_ = Token::None;
  wantLowSurrogate_ = false;
  separator_ = false;
  open_.clear();
  position_ = 0;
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

FrameScanner::Outcome FrameScanner::scan(const char* data, std::size_t size) {
  discardLength_ = 0;
  switch (mode_) {
    case Mode::Resyncing:
      return scanResync(data, size);
    case Mode::SkippingValue:
      return scanSkip(data, size);
    case Mode::SkippingLong:
      return scanLong(data, size);
    case Mode::Scanning:
      break;
  }
  return scanValue(data, size);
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

bool FrameScanner::valueEnded(std::size_t end) {
  if (open_.empty()) {
    messageLength_ = end;
    return true;
  }
  expect_ = Expect::CommaOrEnd;
  return false;
}

std::size_t FrameScanner::trailingEnd(const char* data, std::size_t size, std::size_t from) const {
  // What trails a message up to the next token goes with it: whitespace and whole
  // comments. A comment still open at the end of the data stays for the next read.
  std::size_t i = from;
  while (i < size) {
    if (isSpace(data[i])) {
      ++i;
    } else if (data[i] == '/' && i + 1 < size && data[i + 1] == '*') {
      const char* close = nullptr;
      for (std::size_t j = i + 2; j + 1 < size; ++j) {
        if (data[j] == '*' && data[j + 1] == '/') {
          close = data + j;
          break;
        }
      }
      if (!close) return i;
      i = static_cast<std::size_t>(close - data) + 2;
    } else if (data[i] == '/' && i + 1 < size && data[i + 1] == '/') {
      std::size_t j = i + 2;
      while (j < size && data[j] != '\n' && data[j] != '\r') ++j;
      if (j == size) return i;
      i = j;
    } else {
      return i;
    }
  }
  return size;
}

bool FrameScanner::separatorToken(char c, std::size_t at, Outcome& outcome) {
  if (c == '}') {
    open_.pop_back();
    if (valueEnded(at + 1)) outcome = Outcome::Complete;
    return true;
  }
  // The reader reads one token of whatever kind and goes on to the next name.
  if (c == '"') {
    token_ = Token::SeparatorString;
  } else if (c == '-' || (c >= '0' && c <= '9')) {
    token_ = Token::Number;
    separator_ = true;
  } else if (c == 't' || c == 'f' || c == 'n') {
    token_ = Token::Literal;
    literalRest_ = c == 't' ? "rue" : c == 'f' ? "alse" : "ull";
    literalFirst_ = literalRest_;
    separator_ = true;
  } else {
    expect_ = Expect::NameOrObjectEnd;  // one byte, a bracket or an unreadable one
  }
  return true;
}

bool FrameScanner::structural(char c, std::size_t at, Outcome& outcome) {
  if (isSpace(c)) return true;
  if (c == '/' && expect_ == Expect::ValueOrArrayEnd &&
      open_.size() >= static_cast<std::size_t>(kMessageDepthLimit)) {
    // The reader takes only "[]" with nothing but spaces inside for an empty array;
    // after a comment it reads a value, one level too deep.
    outcome = Outcome::TooDeep;
    return true;
  }
  if (c == '/') {
    if (expect_ == Expect::CommaOrEnd && open_.back() == '{') expect_ = Expect::AnySeparator;
    token_ = Token::CommentStart;
    return true;
  }
  switch (expect_) {
    case Expect::AnySeparator:
      return separatorToken(c, at, outcome);
    case Expect::NameOrObjectEnd:
      if (c == '"') {
        token_ = Token::String;
        stringIsName_ = true;
        return true;
      }
      if (c == '}') {
        open_.pop_back();
        if (valueEnded(at + 1)) outcome = Outcome::Complete;
        return true;
      }
      return false;
    case Expect::Colon:
      if (c != ':') return false;
      expect_ = Expect::Value;
      return true;
    case Expect::CommaOrEnd:
      if (c == ',') {
        expect_ = open_.back() == '{' ? Expect::NameOrObjectEnd : Expect::Value;
        return true;
      }
      if ((c == '}' && open_.back() == '{') || (c == ']' && open_.back() == '[')) {
        open_.pop_back();
        if (valueEnded(at + 1)) outcome = Outcome::Complete;
        return true;
      }
      return false;
    case Expect::ValueOrArrayEnd:
      if (c == ']') {
        open_.pop_back();
        if (valueEnded(at + 1)) outcome = Outcome::Complete;
        return true;
      }
      break;
    case Expect::Value:
      break;
  }

  // A value starts here.
  if (open_.size() >= static_cast<std::size_t>(kMessageDepthLimit)) {
    outcome = Outcome::TooDeep;
    return true;
  }
  switch (c) {
    case '{':
      open_.push_back('{');
      expect_ = Expect::NameOrObjectEnd;
      return true;
    case '[':
      open_.push_back('[');
      expect_ = Expect::ValueOrArrayEnd;
      return true;
    case '"':
      token_ = Token::String;
      stringIsName_ = false;
      return true;
    case 't':
      token_ = Token::Literal;
      literalRest_ = "rue";
      return true;
    case 'f':
      token_ = Token::Literal;
      literalRest_ = "alse";
      return true;
    case 'n':
      token_ = Token::Literal;
      literalRest_ = "ull";
      return true;
    default:
      if (c == '-' || (c >= '0' && c <= '9')) {
        token_ = Token::Number;
        return true;
      }
      return false;
  }
}

FrameScanner::Outcome FrameScanner::scanValue(const char* data, std::size_t size) {
  std::size_t i = position_;
  Outcome outcome = Outcome::NeedMore;
  while (i < size && outcome == Outcome::NeedMore) {
    const char c = data[i];
    switch (token_) {
      case Token::None:
        if (!structural(c, i, outcome)) outcome = Outcome::Invalid;
        ++i;
        break;
      case Token::String: {
        // Runs of plain string bytes are the bulk of a long message.
        while (i < size && data[i] != '"' && data[i] != '\\') ++i;
        if (i == size) break;
        if (data[i] == '\\') {
          token_ = Token::StringEscape;
        } else {
          token_ = Token::None;
          if (stringIsName_) {
            expect_ = Expect::Colon;
          } else if (valueEnded(i + 1)) {
            outcome = Outcome::Complete;
          }
        }
        ++i;
        break;
      }
      case Token::StringEscape:
        if (c == 'u') {
          token_ = Token::StringUnicode;
          hexLeft_ = 4;
          unicode_ = 0;
        } else if (wantLowSurrogate_ || !isEscapeChar(c)) {
          outcome = Outcome::Invalid;
        } else {
          token_ = Token::String;
        }
        ++i;
        break;
      case Token::StringUnicode: {
        const int digit = hexValue(c);
        if (digit < 0) {
          outcome = Outcome::Invalid;
          ++i;
          break;
        }
        unicode_ = unicode_ * 16 + static_cast<uint32_t>(digit);
        if (--hexLeft_ == 0) {
          if (wantLowSurrogate_) {
            wantLowSurrogate_ = false;  // the reader takes any value for the low half
            token_ = Token::String;
          } else if (unicode_ >= 0xD800 && unicode_ <= 0xDBFF) {
            wantLowSurrogate_ = true;
            token_ = Token::StringLowBackslash;
          } else {
            token_ = Token::String;
          }
        }
        ++i;
        break;
      }
      case Token::StringLowBackslash:
        if (c != '\\') outcome = Outcome::Invalid;
        token_ = Token::StringEscape;
        ++i;
        break;
      case Token::Number:
        if (isNumberChar(c)) {
          ++i;
        } else {
          // The byte after a number belongs to what follows it.
          token_ = Token::None;
          if (separator_) {
            separator_ = false;
            expect_ = Expect::NameOrObjectEnd;
          } else if (valueEnded(i)) {
            outcome = Outcome::Complete;
          }
        }
        break;
      case Token::Literal:
        if (c != *literalRest_ && separator_ && literalRest_ == literalFirst_) {
          // The reader took the first letter alone for the separator; this byte
          // starts what follows it.
          separator_ = false;
          token_ = Token::None;
          expect_ = Expect::NameOrObjectEnd;
          break;
        }
        if (c != *literalRest_) {
          outcome = Outcome::Invalid;
          ++i;
          break;
        }
        ++literalRest_;
        ++i;
        if (*literalRest_ == '\0') {
          token_ = Token::None;
          if (separator_) {
            separator_ = false;
            expect_ = Expect::NameOrObjectEnd;
          } else if (valueEnded(i)) {
            outcome = Outcome::Complete;
          }
        }
        break;
      case Token::SeparatorString:
        while (i < size && data[i] != '"' && data[i] != '\\') ++i;
        if (i == size) break;
        if (data[i] == '\\') {
          token_ = Token::SeparatorStringEscape;
        } else {
          token_ = Token::None;
          expect_ = Expect::NameOrObjectEnd;
        }
        ++i;
        break;
      case Token::SeparatorStringEscape:
        token_ = Token::SeparatorString;
        ++i;
        break;
      case Token::CommentStart:
        if (c == '*') {
          token_ = Token::BlockComment;
        } else if (c == '/') {
          token_ = Token::LineComment;
        } else {
          outcome = Outcome::Invalid;
        }
        ++i;
        break;
      case Token::LineComment:
        if (c == '\n' || c == '\r') token_ = Token::None;
        ++i;
        break;
      case Token::BlockComment:
        if (c == '*') token_ = Token::BlockCommentStar;
        ++i;
        break;
      case Token::BlockCommentStar:
        if (c == '/') {
          token_ = Token::None;
        } else if (c != '*') {
          token_ = Token::BlockComment;
        }
        ++i;
        break;
    }
  }
  position_ = i;
  if (outcome == Outcome::Complete) {
    valueLength_ = messageLength_;
    messageLength_ = trailingEnd(data, size, messageLength_);
  }
  return outcome;
}

}  // namespace tovrin
