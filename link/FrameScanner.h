#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovrin {

// Finds where the first JSON value at the head of the camera's byte stream ends,
// keeping its place between reads so that a message arriving over many reads is
// scanned once, not again on every read. It follows the classic JsonCpp reader's
// grammar (comments allowed), leniently: whatever it takes for a complete value is
// then parsed by the reader, which has the last word. What it rejects can never
// become a value the reader accepts, however the stream goes on.
//
// It also carries out the drops that keep framing from getting stuck: after
// unreadable data it skips to the next '{', and a value nested deeper than a
// message may be (kMessageDepthLimit) or longer than one may be is skipped whole
// (for at most another `maxValueSkip` bytes, then up to the next '{'). Which drop
// begins when is for its one user to say, MessageFramer (link/MessageFramer.h).
// The grammar is link/FrameScanner.cpp, the drops link/FrameScannerDrops.cpp.
class FrameScanner {
 public:
  enum class Outcome {
    NeedMore,  // Nothing complete yet; discardLength() head bytes may go now.
    Complete,  // The first messageLength() bytes hold one value and what trails it.
    Invalid,   // The head can never become a value: beginDrop goes on past it.
    TooDeep,   // The head nests deeper than kMessageDepthLimit: beginDrop as well.
    Dropped,   // A drop ended: dropLength() head bytes go, droppedTotal() in all.
  };
  enum class DropReason { Unreadable, TooDeep, TooLong };

  explicit FrameScanner(std::size_t maxValueSkip);

  // Scans the head of the stream, `data` being its first byte. Bytes already
  // scanned are not looked at again; pass the same head, possibly grown.
  Outcome scan(const char* data, std::size_t size);

  // Starts dropping the head for `reason`: up to the next '{' after its first
  // byte (or after all that failed attempts have seen, once their one rescan is
  // spent), or for TooDeep and TooLong past the end of the value.
  void beginDrop(DropReason reason);

  // The head's message was taken from the stream: scan on after it.
  void messageTaken();
  // The head's complete message is dropped instead, for `reason`: Dropped follows
  // at once, as dropLength() and droppedTotal().
  void dropMessage(DropReason reason);

  bool dropping() const { return mode_ != Mode::Scanning; }
  std::size_t messageLength() const { return messageLength_; }
  // The complete value alone, without what trails it.
  std::size_t valueLength() const { return valueLength_; }
  std::size_t discardLength() const { return discardLength_; }
  std::size_t dropLength() const { return dropLength_; }
  std::size_t droppedTotal() const { return droppedTotal_; }
  DropReason dropReason() const { return dropReason_; }

 private:
  enum class Mode : uint8_t { Scanning, Resyncing, SkippingValue, SkippingLong };
  enum class Expect : uint8_t {
    Value,
    ValueOrArrayEnd,
    NameOrObjectEnd,
    Colon,
    CommaOrEnd,
    // After a comment behind a member's value the reader takes any one token for
    // the separator, or '}' for the end.
    AnySeparator,
  };
  enum class Token : uint8_t {
    None,
    String,
    StringEscape,
    StringUnicode,       // inside the four hex digits of \uXXXX
    StringLowBackslash,  // after a high surrogate: the '\' of its low half
    SeparatorString,     // a string taken for a separator: escapes unchecked
    SeparatorStringEscape,
    Number,
    Literal,
    CommentStart,
    LineComment,
    BlockComment,
    BlockCommentStar,
  };

  Outcome scanValue(const char* data, std::size_t size);
  Outcome scanResync(const char* data, std::size_t size);
  Outcome scanSkip(const char* data, std::size_t size);
  Outcome scanLong(const char* data, std::size_t size);
  // Handles one byte outside any token; false when it can never be valid.
  bool structural(char c, std::size_t at, Outcome& outcome);
  // The byte where a value starts.
  bool valueStart(char c, Outcome& outcome);
  bool separatorToken(char c, std::size_t at, Outcome& outcome);
  // The bytes of the token being read, from `i` (`at`): each takes what it can
  // and says where scanning goes on. A single-byte step returns false when the
  // byte can never be valid, or (numberByte, literalByte) when it is not taken
  // but starts what follows.
  std::size_t stringRun(const char* data, std::size_t size, std::size_t i, Outcome& outcome);
  bool escapeByte(char c);
  std::size_t separatorStringRun(const char* data, std::size_t size, std::size_t i);
  bool numberByte(char c, std::size_t at, Outcome& outcome);
  bool literalByte(char c, std::size_t at, Outcome& outcome);
  void scalarEnded(std::size_t end, Outcome& outcome);
  bool commentByte(char c);
  // Called when a value ended just before `end`; true when it was the top value.
  bool valueEnded(std::size_t end);
  std::size_t trailingEnd(const char* data, std::size_t size, std::size_t from) const;
  Outcome finishDrop(std::size_t length);
  // All `size` bytes of this read are dropped; scanning goes on in the next one.
  void discardAll(std::size_t size);
  // Starts afresh at the head.
  void reset();
  // `length` bytes left the head of the stream.
  void shiftHead(std::size_t length);

  Mode mode_ = Mode::Scanning;
  Expect expect_ = Expect::Value;
  Token token_ = Token::None;
  bool stringIsName_ = false;
  bool separator_ = false;  // the number or literal being read is a separator
  const char* literalFirst_ = nullptr;
  bool wantLowSurrogate_ = false;
  uint8_t hexLeft_ = 0;
  uint32_t unicode_ = 0;
  const char* literalRest_ = nullptr;
  std::string open_;  // '{' or '[' per open container
  std::size_t position_ = 0;
  std::size_t messageLength_ = 0;
  std::size_t valueLength_ = 0;
  std::size_t discardLength_ = 0;
  std::size_t dropLength_ = 0;
  std::size_t droppedTotal_ = 0;
  // How far into the stream failed attempts have looked, and how much of that
  // may still be scanned again, for as long as that stretch lasts.
  std::size_t failedUpTo_ = 0;
  std::size_t rescanBudget_ = 0;
  // Skipping a value by its brackets: how many are open and the string or
  // comment it is in (None, String, StringEscape or a comment state). For that
  // and for a long value, how much may be dropped before the drop goes on to
  // the next '{' instead.
  std::size_t skipOpen_ = 0;
  Token skipToken_ = Token::None;
  std::size_t skipLimit_ = 0;
  std::size_t maxValueSkip_;
  DropReason dropReason_ = DropReason::Unreadable;
};

}  // namespace tovrin
