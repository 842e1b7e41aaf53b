// A framer given its own limit, drop policy and report, as the probe builds one:
// drops reach the report and nothing else, and a framer that stops keeps what it
// stopped at and frames nothing more.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/MessageFramer.h"
#include "tests/link/FramingTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tovrin {

namespace {

using Reason = FrameScanner::DropReason;

struct Drop {
  Reason reason;
  std::size_t bytes;
};

struct FramerCase {
  const char* name;
  MessageFramer::OnDrop onDrop;
  std::vector<std::string> reads;
  std::vector<std::string> messages;
  std::vector<Drop> drops;
  std::string pendingAfter;
};

void PrintTo(const FramerCase& c, std::ostream* os) { *os << c.name; }

constexpr std::size_t kLongest = 16;
constexpr auto kSkip = MessageFramer::OnDrop::Skip;
constexpr auto kStop = MessageFramer::OnDrop::Stop;

const std::string kTooLong = R"({"a":")" + std::string(20, 'x');

const FramerCase kCases[] = {
    {"SkipReportsEachDropAndGoesOn",
     kSkip,
     {"junk{\"a\":1}[}{\"b\":2}"},
     {R"({"a":1})", R"({"b":2})"},
     {{Reason::Unreadable, 4}, {Reason::Unreadable, 2}},
     ""},
    {"SkipReportsALongMessageWithItsOwnLimit",
     kSkip,
     {kTooLong + "\"}{\"b\":2}"},
     {R"({"b":2})"},
     {{Reason::TooLong, kTooLong.size() + 2}},
     ""},
    {"StopKeepsTheMessagesBeforeAndWhatItStoppedAt",
     kStop,
     {"{\"a\":1} junk{\"b\":2}", "{\"c\":3}"},
     {R"({"a":1})"},
     {{Reason::Unreadable, 11}},
     "junk{\"b\":2}"},
    {"StopOnAnIncompleteMessagePastTheLimit",
     kStop,
     {kTooLong, "\"}{\"b\":2}"},
     {},
     {{Reason::TooLong, kTooLong.size()}},
     kTooLong},
    {"StopOnACompleteMessagePastTheLimit",
     kStop,
     {kTooLong + "\"}"},
     {},
     {{Reason::TooLong, kTooLong.size() + 2}},
     kTooLong + "\"}"},
    {"StopOnTooDeep", kStop, {"[[[[[[[[[1"}, {}, {{Reason::TooDeep, 10}}, "[[[[[[[[[1"},
};

class Framer : public testing::TestWithParam<FramerCase> {};

TEST_P(Framer, ReportsDropsOnlyToItsReport) {
  const FramerCase& c = GetParam();
  std::vector<Drop> drops;
  MessageFramer framer(kLongest, c.onDrop, [&](const FrameDrop& drop) {
    drops.push_back({drop.reason, drop.bytes});
  });
  MessageQueue queue;
  LogCapture capture;
  for (const std::string& read : c.reads) framer.receive(read.data(), read.size(), queue);
  EXPECT_EQ(capture.text(), "");

  std::vector<std::string> messages;
  for (; !queue.empty(); queue.pop()) messages.push_back(styled(queue.front()));
  std::vector<std::string> expected;
  for (const std::string& text : c.messages) expected.push_back(styled(readerValue(text)));
  EXPECT_EQ(messages, expected);
  ASSERT_EQ(drops.size(), c.drops.size());
  for (std::size_t i = 0; i < drops.size(); ++i) {
    EXPECT_EQ(drops[i].reason, c.drops[i].reason) << "drop " << i;
    EXPECT_EQ(drops[i].bytes, c.drops[i].bytes) << "drop " << i;
  }
  EXPECT_EQ(framer.pending(), c.pendingAfter);
  EXPECT_EQ(framer.stopped(), c.onDrop == kStop);
}

INSTANTIATE_TEST_SUITE_P(Policies, Framer, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FramerCase>& info) {
                           return std::string(info.param.name);
                         });

// The program's framer after a burst: a message of the longest length it takes
// (1 MiB) read in 4 KiB chunks, then
// one in a single read while the first is still partly buffered, then the
// rest. Once nothing is pending the buffer holds no more than it did idle.
TEST(FramerMemory, TheBufferIsGivenBackOnceABurstIsFramed) {
  MessageFramer framer;
  const std::string head = R"({"msg_id":2,"param":")";
  const std::string big = head + std::string(kMaxReceiveBuffer - head.size() - 2, 'b') + "\"}";
  MessageQueue queue;
  for (std::size_t at = 0; at < big.size(); at += 4096) {
    const std::size_t size = std::min<std::size_t>(4096, big.size() - at);
    if (at + size < big.size()) {
      EXPECT_FALSE(framer.receive(big.data() + at, size, queue));
      continue;
    }
    // The last chunk comes with the start of the next message.
    const std::string last = big.substr(at) + R"({"msg_id":)";
    EXPECT_TRUE(framer.receive(last.data(), last.size(), queue));
  }
  EXPECT_EQ(queue.size(), 1u);
  // The start of a message is kept, with what it takes.
  EXPECT_EQ(framer.pending(), R"({"msg_id":)");
  const std::string rest = "7}";
  EXPECT_TRUE(framer.receive(rest.data(), rest.size(), queue));
  EXPECT_EQ(framer.pending(), "");
  EXPECT_LE(framer.pending().capacity(), 64u * 1024) << "the burst's buffer is still held";
}

}  // namespace

}  // namespace tovrin
