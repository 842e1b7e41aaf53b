#include "tests/fuzz/cases/LongStreamCase.h"

#include <json/value.h>

#include <algorithm>
#include <cstring>

#include "app/ModeController.h"
#include "link/MessageFramer.h"
#include "tests/fuzz/cases/CaseSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingGpio.h"
#include "util/JsonSupport.h"

namespace tovrin {

namespace {

constexpr std::size_t kReadSize = 4096;  // one recv of the receive pass
// After a pass the buffer holds at most the limit, plus the read that crossed it.
constexpr std::size_t kBufferBound = kMaxReceiveBuffer + kReadSize;
// Keeps one input's run short, whatever its repeat counts ask for.
constexpr std::size_t kMaxFedBytes = 2 * 1024 * 1024;

constexpr uint8_t kRepeatHeader = 0xff;

const char kSwitchToRecord[] = "{\"msg_id\":7,\"type\":\"switch_to_rec_mode\"}";

// Ends whatever an input can leave pending, as far as anything can: a line
// comment, a block comment, a string (whichever side of a quote the head is on),
// open containers and a value being skipped for its depth. What it does not end
// it makes unreadable, and dropping unreadable data stops at the next '{'.
std::string terminator() {
  const std::string closers(16 * 1024, ']');
  return "\n*/\"" + closers + "\"" + closers;
}

class StreamFeeder {
 public:
  explicit StreamFeeder(ModeController& controller) : c_(controller) {}

  // One receive pass over `bytes`, then the rest of a loop pass.
  void read(const char* bytes, std::size_t size, uint32_t waitMs) {
    fed_ += size;
    MessageQueue queue;
    c_.testOnlyCamera().testOnlyFramer().receive(bytes, size, queue);
    const std::size_t held = c_.testOnlyCamera().testOnlyFramer().pending().size();
    if (held > kBufferBound && problem_.empty()) {
      problem_ = "the receive buffer holds " + std::to_string(held) + " bytes after a pass";
    }
    while (!queue.empty()) {
      const Json::Value message = queue.front();
      queue.pop();
      if (message == expectedSwitch_) sawSwitch_ = true;
      c_.handleMessage(message);
    }
    nowMs_ += 1 + waitMs;
    setFakeElapsedMs(nowMs_);
    c_.checkSingleClick();
    c_.updateLeds();
  }

  void readRepeated(const std::string& pattern, unsigned reads) {
    std::string block;
    while (block.size() < kReadSize) block += pattern;
    block.resize(kReadSize);
    for (unsigned i = 0; i < reads && fed_ < kMaxFedBytes; ++i) read(block.data(), block.size(), 0);
  }

  // `text` in reads of at most one receive chunk each.
  void readInChunks(const std::string& text) {
    for (std::size_t at = 0; at < text.size(); at += kReadSize) {
      const std::size_t size = std::min(kReadSize, text.size() - at);
      read(text.data() + at, size, 0);
    }
  }

  bool budgetLeft() const { return fed_ < kMaxFedBytes; }
  void forgetSwitch() { sawSwitch_ = false; }
  bool sawSwitch() const { return sawSwitch_; }
  const std::string& problem() const { return problem_; }

  void setExpectedSwitch(const Json::Value& message) { expectedSwitch_ = message; }

 private:
  ModeController& c_;
  Json::Value expectedSwitch_;
  uint32_t nowMs_ = 1;
  std::size_t fed_ = 0;
  bool sawSwitch_ = false;
  std::string problem_;
};

void feedInput(StreamFeeder& feeder, const uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size && feeder.budgetLeft()) {
    const uint8_t header = data[at++];
    if (header == kRepeatHeader) {
      if (size - at < 3) return;
      const unsigned reads = data[at] + 1u;
      const std::size_t length = std::min<std::size_t>((data[at + 1] & 0x3f) + 1u, size - at - 2);
      at += 2;
      feeder.readRepeated(std::string(reinterpret_cast<const char*>(data + at), length), reads);
      at += length;
    } else {
      const std::size_t length = std::min<std::size_t>((header & 0x3f) + 1u, size - at);
      feeder.read(reinterpret_cast<const char*>(data + at), length, (header & 0x40) ? 250 : 0);
      at += length;
    }
  }
}

}  // namespace

std::string runLongStreamCase(const uint8_t* data, std::size_t size) {
  clearPinWrites();
  setFakeElapsedMs(1);
  ModeController c;
  startWithSmallConfig(c);

  StreamFeeder feeder(c);
  Json::Value expected;
  parseJson(kSwitchToRecord, kSwitchToRecord + sizeof kSwitchToRecord - 1, expected);
  feeder.setExpectedSwitch(expected);

  feedInput(feeder, data, size);
  if (!feeder.problem().empty()) return feeder.problem();

  // Whatever came before, a well-formed message must get through: within the
  // buffer limit's worth of reads every drop has ended.
  feeder.forgetSwitch();
  feeder.readInChunks(terminator());
  const unsigned maxReads = kMaxReceiveBuffer / kReadSize + 8;
  for (unsigned i = 0; i < maxReads && !feeder.sawSwitch(); ++i) {
    // Full reads, so that a long drop ends within the limit's worth of them;
    // one message each, so that little is logged.
    std::string message = kSwitchToRecord;
    message.resize(kReadSize, ' ');
    feeder.read(message.data(), message.size(), 0);
  }
  if (!feeder.problem().empty()) return feeder.problem();
  if (!feeder.sawSwitch()) {
    return "a well-formed message sent after the input was not framed within " +
           std::to_string(maxReads) + " reads";
  }
  if (c.testOnlyPresets().mode() != "record")
    return "the framed mode switch did not set the mode to record";
  return "";
}

}  // namespace tovrin
