#include "link/FrameScanner.h"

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
  return valueStart(c, outcome);
}

bool FrameScanner::valueStart(char c, Outcome& outcome) {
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
    switch (token_) {
      case Token::None:
        if (!structural(data[i], i, outcome)) outcome = Outcome::Invalid;
        ++i;
        break;
      case Token::String:
        i = stringRun(data, size, i, outcome);
        break;
      case Token::StringEscape:
      case Token::StringUnicode:
      case Token::StringLowBackslash:
        if (!escapeByte(data[i])) outcome = Outcome::Invalid;
        ++i;
        break;
      case Token::SeparatorString:
      case Token::SeparatorStringEscape:
        i = separatorStringRun(data, size, i);
        break;
      case Token::Number:
        if (!numberByte(data[i], i, outcome)) break;
        ++i;
        break;
      case Token::Literal:
        if (!literalByte(data[i], i, outcome)) break;
        ++i;
        break;
      case Token::CommentStart:
      case Token::LineComment:
      case Token::BlockComment:
      case Token::BlockCommentStar:
        if (!commentByte(data[i])) outcome = Outcome::Invalid;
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

std::size_t FrameScanner::stringRun(const char* data, std::size_t size, std::size_t i,
                                    Outcome& outcome) {
  // Runs of plain string bytes are the bulk of a long message.
  while (i < size && data[i] != '"' && data[i] != '\\') ++i;
  if (i == size) return i;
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
  return i + 1;
}

bool FrameScanner::escapeByte(char c) {
  if (token_ == Token::StringLowBackslash) {
    token_ = Token::StringEscape;
    return c == '\\';
  }
  if (token_ == Token::StringEscape) {
    if (c == 'u') {
      token_ = Token::StringUnicode;
      hexLeft_ = 4;
      unicode_ = 0;
      return true;
    }
    if (wantLowSurrogate_ || !isEscapeChar(c)) return false;
    token_ = Token::String;
    return true;
  }
  const int digit = hexValue(c);
  if (digit < 0) return false;
  unicode_ = unicode_ * 16 + static_cast<uint32_t>(digit);
  if (--hexLeft_ > 0) return true;
  if (wantLowSurrogate_) {
    wantLowSurrogate_ = false;  // the reader takes any value for the low half
    token_ = Token::String;
  } else if (unicode_ >= 0xD800 && unicode_ <= 0xDBFF) {
    wantLowSurrogate_ = true;
    token_ = Token::StringLowBackslash;
  } else {
    token_ = Token::String;
  }
  return true;
}

std::size_t FrameScanner::separatorStringRun(const char* data, std::size_t size, std::size_t i) {
  if (token_ == Token::SeparatorStringEscape) {
    token_ = Token::SeparatorString;
    return i + 1;
  }
  while (i < size && data[i] != '"' && data[i] != '\\') ++i;
  if (i == size) return i;
  if (data[i] == '\\') {
    token_ = Token::SeparatorStringEscape;
  } else {
    token_ = Token::None;
    expect_ = Expect::NameOrObjectEnd;
  }
  return i + 1;
}

// A number or literal ended just before `end`: the value, or the token the
// reader took for a separator.
void FrameScanner::scalarEnded(std::size_t end, Outcome& outcome) {
  token_ = Token::None;
  if (separator_) {
    separator_ = false;
    expect_ = Expect::NameOrObjectEnd;
  } else if (valueEnded(end)) {
    outcome = Outcome::Complete;
  }
}

bool FrameScanner::numberByte(char c, std::size_t at, Outcome& outcome) {
  if (isNumberChar(c)) return true;
  // The byte after a number belongs to what follows it.
  scalarEnded(at, outcome);
  return false;
}

bool FrameScanner::literalByte(char c, std::size_t at, Outcome& outcome) {
  if (c != *literalRest_ && separator_ && literalRest_ == literalFirst_) {
    // The reader took the first letter alone for the separator; this byte
    // starts what follows it.
    separator_ = false;
    token_ = Token::None;
    expect_ = Expect::NameOrObjectEnd;
    return false;
  }
  if (c != *literalRest_) {
    outcome = Outcome::Invalid;
    return true;
  }
  ++literalRest_;
  if (*literalRest_ == '\0') scalarEnded(at + 1, outcome);
  return true;
}

bool FrameScanner::commentByte(char c) {
  switch (token_) {
    case Token::CommentStart:
      if (c == '*') {
        token_ = Token::BlockComment;
      } else if (c == '/') {
        token_ = Token::LineComment;
      } else {
        return false;
      }
      break;
    case Token::LineComment:
      if (c == '\n' || c == '\r') token_ = Token::None;
      break;
    case Token::BlockComment:
      if (c == '*') token_ = Token::BlockCommentStar;
      break;
    default:  // BlockCommentStar
      if (c == '/') {
        token_ = Token::None;
      } else if (c != '*') {
        token_ = Token::BlockComment;
      }
      break;
  }
  return true;
}

}  // namespace tovrin
