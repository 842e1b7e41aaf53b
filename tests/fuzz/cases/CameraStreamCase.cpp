#include "tests/fuzz/cases/CameraStreamCase.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstring>
#include <vector>

#include "app/ModeController.h"
#include "link/MessageFramer.h"
#include "tests/fuzz/cases/CaseSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingGpio.h"
#include "util/JsonSupport.h"

namespace tovrin {

namespace {

constexpr std::size_t kLargestReads[] = {1, 2, 3, 5, 8, 64, 512, 4096};

const char kSwitchToRecord[] = "{\"msg_id\":7,\"type\":\"switch_to_rec_mode\"}";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The oracle: the messages JsonCpp's reader finds in `stream` read at once, each
// parse given all the rest of the stream. False when the stream is not valid
// messages back to back, which leaves framing nothing exact to agree with.
bool readAtOnce(const std::string& stream, std::vector<Json::Value>& messages) {
  std::size_t at = 0;
  for (;;) {
    while (at < stream.size() && isSpace(stream[at])) ++at;
    if (at == stream.size()) return true;
    if (stream[at] != '{') return false;
    Json::Reader reader;
    Json::Value message;
    const char* begin = stream.data() + at;
    if (parseJsonWith(reader, begin, stream.data() + stream.size(), message) !=
        ParseResult::Parsed) {
      return false;
    }
    const std::size_t length = static_cast<std::size_t>(message.getOffsetLimit());
    if (!message.isObject() || length == 0 || length > kMaxReceiveBuffer) return false;
    messages.push_back(std::move(message));
    at += length;
  }
}

class StreamFeeder {
 public:
  StreamFeeder(ModeController& controller, uint32_t stepMs) : c_(controller), stepMs_(stepMs) {}

  // One receive pass over `bytes`, then the rest of a loop pass.
  void read(const char* bytes, std::size_t size) {
    MessageQueue queue;
    c_.testOnlyCamera().testOnlyFramer().receive(bytes, size, queue);
    const std::size_t held = c_.testOnlyCamera().testOnlyFramer().pending().size();
    if (held > kMaxReceiveBuffer + size && problem_.empty()) {
      problem_ = "the receive buffer holds " + std::to_string(held) + " bytes after a pass";
    }
    while (!queue.empty()) {
      framed_.push_back(std::move(queue.front()));
      queue.pop();
      c_.handleMessage(framed_.back());
    }
    nowMs_ += stepMs_;
    setFakeElapsedMs(nowMs_);
    c_.checkSingleClick();
    c_.updateLeds();
  }

  const std::vector<Json::Value>& framed() const { return framed_; }
  const std::string& problem() const { return problem_; }

 private:
  ModeController& c_;
  uint32_t stepMs_;
  uint32_t nowMs_ = 1;
  std::vector<Json::Value> framed_;
  std::string problem_;
};

// Ends whatever the stream can leave pending, as far as anything can: a line
// comment, a block comment, a string (whichever side of a quote the head is on),
// open containers and a value being skipped for its depth, which cannot have
// more brackets open than the stream is long. What it does not end it makes
// unreadable, and dropping unreadable data stops at the next '{'.
std::string terminator(std::size_t streamSize) {
  const std::string closers(streamSize + 1, ']');
  return "\n*/\"" + closers + "\"" + closers;
}

std::string compare(const std::vector<Json::Value>& framed,
                    const std::vector<Json::Value>& expected) {
  if (framed.size() != expected.size()) {
    return "framing gave " + std::to_string(framed.size()) + " messages of a valid stream, " +
           "the reader " + std::to_string(expected.size());
  }
  for (std::size_t i = 0; i < framed.size(); ++i) {
    if (!(framed[i] == expected[i])) {
      return "message " + std::to_string(i) + " of a valid stream differs from the reader's";
    }
  }
  return "";
}

}  // namespace

std::string runCameraStreamCase(const uint8_t* data, std::size_t size) {
  if (size == 0) return "";
  const uint8_t control = data[0];
  const std::size_t largestRead = kLargestReads[control & 7];
  const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

  clearPinWrites();
  setFakeElapsedMs(1);
  ModeController c;
  startWithSmallConfig(c);
  StreamFeeder feeder(c, (control & 8) ? 100 : 1);

  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t wanted = 1 + static_cast<uint8_t>(stream[at]) % largestRead;
    const std::size_t length = std::min(wanted, stream.size() - at);
    feeder.read(stream.data() + at, length);
    at += length;
  }
  if (!feeder.problem().empty()) return feeder.problem();

  std::vector<Json::Value> expected;
  if (readAtOnce(stream, expected)) {
    const std::string difference = compare(feeder.framed(), expected);
    if (!difference.empty()) return difference;
  }

  // Whatever came before, a well-formed message gets through.
  const std::size_t framedBefore = feeder.framed().size();
  const std::string after = terminator(stream.size()) + kSwitchToRecord;
  for (std::size_t at = 0; at < after.size(); at += 4096) {
    feeder.read(after.data() + at, std::min<std::size_t>(4096, after.size() - at));
  }
  if (!feeder.problem().empty()) return feeder.problem();
  Json::Value expectedSwitch;
  parseJson(kSwitchToRecord, kSwitchToRecord + sizeof kSwitchToRecord - 1, expectedSwitch);
  const std::vector<Json::Value>& framed = feeder.framed();
  if (framed.size() == framedBefore || !(framed.back() == expectedSwitch)) {
    return "a well-formed message sent after the stream was not framed";
  }
  if (c.testOnlyPresets().mode() != "record")
    return "the framed mode switch did not set the mode to record";
  return "";
}

}  // namespace tovrin
