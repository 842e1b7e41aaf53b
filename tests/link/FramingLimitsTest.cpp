// Framing at its limits: nesting as deep as a message may go, messages longer than
// the buffer may hold, and framing cost over many small reads.

#include <gtest/gtest.h>
#include <json/reader.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/link/FramingTestSupport.h"
#include "util/JsonSupport.h"

namespace tovrin {

namespace {

constexpr std::size_t kCap = 1048576;
const std::string kNext = R"({"b":2})";
const std::string kTooDeep = " bytes of a message nested deeper than 8 levels\n";
constexpr int kLimit = kMessageDepthLimit;
const std::string kTooLong = " bytes of a message longer than 1048576 bytes\n";

std::string nestedArrays(int depth, const std::string& inner) {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

std::string nestedObjects(int depth, const std::string& inner) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"a":)";
  return text + inner + std::string(depth, '}');
}

// An array whose first element nests too deep, followed by many small objects:
// the objects belong to the dropped value, not to the stream.
std::string deepThenManyObjects(std::size_t size) {
  std::string text = "[" + nestedArrays(1000, "1");
  while (text.size() < size) text += R"(,{"k":1})";
  return text + "]";
}

std::vector<std::string> inReadsOf(const std::string& stream, std::size_t size) {
  std::vector<std::string> reads;
  for (std::size_t at = 0; at < stream.size(); at += size) reads.push_back(stream.substr(at, size));
  return reads;
}

// The reader's own limit, far past a message's: these throw, not fail.
bool readerThrows(const std::string& text) {
  Json::Reader reader;
  Json::Value value;
  try {
    reader.parse(text.data(), text.data() + text.size(), value, true);
  } catch (const std::exception&) {
    return true;
  }
  return false;
}

TEST(ReaderDepthLimit, ThrowsWhenAValueStartsWithAThousandContainersOpen) {
  EXPECT_FALSE(readerThrows(nestedArrays(999, "1")));
  EXPECT_TRUE(readerThrows(nestedArrays(1000, "1")));
  EXPECT_FALSE(readerThrows(nestedArrays(1000, "")));
  EXPECT_TRUE(readerThrows(nestedArrays(1001, "")));
  // An empty array still makes the reader start a value when a comment is in it.
  EXPECT_TRUE(readerThrows(nestedArrays(1000, "/* c */")));
}

struct NestingCase {
  const char* name;
  std::string deep;  // the value at the head, followed by kNext
  bool dropped;      // false: it is read and queued like any other
};

void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.name; }

const NestingCase kNestingCases[] = {
    {"ArraysAtTheLimit", nestedArrays(kLimit - 1, "1"), false},
    {"EmptyArraysAtTheLimit", nestedArrays(kLimit, ""), false},
    {"ObjectsAtTheLimit", nestedObjects(kLimit - 1, "1"), false},
    {"ArraysOneDeeper", nestedArrays(kLimit, "1"), true},
    {"ObjectsOneDeeper", nestedObjects(kLimit, "1"), true},
    {"EmptyArraysOneDeeper", nestedArrays(kLimit + 1, ""), true},
    {"CommentInEmptyArrayAtTheLimit", nestedArrays(kLimit, "/* c */"), true},
    {"LineCommentInEmptyArrayAtTheLimit", nestedArrays(kLimit, "// c\n"), true},
    {"BracketsInStringsAndComments", nestedArrays(kLimit, R"("]]}\"]",/* ] */ 1 // ]]
)"),
     true},
    {"OpeningBracketInAComment", nestedArrays(kLimit, "1 /* [ */"), true},
    {"AsDeepAsTheReaderGoes", nestedArrays(999, "1"), true},
    {"FarTooDeep", nestedArrays(5000, "1"), true},
};

class Nesting : public testing::TestWithParam<NestingCase> {};

TEST_P(Nesting, DeeperThanAMessageMayNestIsDroppedWholeAndTheNextMessageArrives) {
  const NestingCase& c = GetParam();
  const std::string stream = c.deep + kNext;

  for (const std::size_t readSize : {stream.size(), std::size_t{4096}, std::size_t{7}}) {
    SCOPED_TRACE("reads of " + std::to_string(readSize) + " bytes");
    const FramingRun run = frameReads(inReadsOf(stream, readSize));
    ASSERT_EQ(run.exception, "");

    EXPECT_EQ(run.reads.back().bufferAfter, "");
    if (c.dropped) {
      ASSERT_EQ(run.messages.size(), 1u);
      EXPECT_EQ(run.messages[0], readerValue(kNext));
      EXPECT_EQ(run.log, "Dropped " + std::to_string(c.deep.size()) + kTooDeep);
    } else {
      EXPECT_EQ(run.log, "");
      ASSERT_EQ(run.messages.size(), 2u);
      EXPECT_EQ(run.messages[0], readerValue(c.deep));
      EXPECT_EQ(run.messages[1], readerValue(kNext));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, Nesting, testing::ValuesIn(kNestingCases),
                         [](const testing::TestParamInfo<NestingCase>& info) {
                           return std::string(info.param.name);
                         });

// A deep value is skipped whole only while it is no longer than a message may be;
// past that it is a head too long to keep, dropped up to the next '{' like any.
TEST(FramingCap, ADeepValueLongerThanTheCapIsDroppedAsTooLong) {
  const std::string deep = deepThenManyObjects(kCap + kCap / 4);
  const FramingRun run = frameReads(inReadsOf(deep + kNext, 4096));
  ASSERT_EQ(run.exception, "");

  for (std::size_t i = 0; i < run.reads.size(); ++i) {
    ASSERT_LE(run.reads[i].bufferAfter.size(), kCap) << "after read " << i + 1;
  }
  EXPECT_EQ(run.reads.back().bufferAfter, "");
  const std::string firstLine = run.log.substr(0, run.log.find('\n') + 1);
  const std::size_t skipped = std::stoul(firstLine.substr(firstLine.find(' ') + 1));
  EXPECT_GT(skipped, kCap);
  EXPECT_LT(skipped, kCap + 2 * 4096);  // the read that crossed the cap, then up to a {
  EXPECT_EQ(firstLine, "Dropped " + std::to_string(skipped) + kTooLong);
  ASSERT_FALSE(run.messages.empty());
  EXPECT_EQ(run.messages.back(), readerValue(kNext));
}

// A deep head that never closes would otherwise hold back every later message.
TEST(FramingCap, ADeepHeadThatNeverClosesStopsSwallowingMessagesAtTheCap) {
  const std::string message = R"({"msg_id":99})";
  std::string stream(1001, '[');
  while (stream.size() < kCap + kCap / 4) stream += message;
  stream += kNext;

  const FramingRun run = frameReads(inReadsOf(stream, 4096));
  ASSERT_EQ(run.exception, "");
  EXPECT_EQ(run.reads.back().bufferAfter, "");
  EXPECT_EQ(run.log.substr(0, run.log.find('\n') + 1).find("Dropped "), 0u);
  ASSERT_GT(run.messages.size(), 1000u);
  EXPECT_EQ(run.messages.front(), readerValue(message));
  EXPECT_EQ(run.messages.back(), readerValue(kNext));
}

TEST(FramingCap, AnEndlessStringNeverHoldsMoreThanTheCapAndTheNextMessageArrives) {
  const std::string head = R"({"a":")";
  const std::string tail = "\"}" + kNext + "\n";
  const std::string stream = head + std::string(16 * kCap, 'x') + tail;

  const FramingRun run = frameReads(inReadsOf(stream, 4096));
  ASSERT_EQ(run.exception, "");

  for (std::size_t i = 0; i < run.reads.size(); ++i) {
    ASSERT_LE(run.reads[i].bufferAfter.size(), kCap) << "after read " << i + 1;
  }
  EXPECT_EQ(run.reads.back().bufferAfter, "");
  // All that came before the next '{' goes, the string's end with it.
  EXPECT_EQ(run.log, "Dropped " + std::to_string(stream.size() - tail.size() + 2) + kTooLong);
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0], readerValue(kNext));
}

TEST(FramingCap, AnIncompleteHeadOfExactlyTheCapIsKeptAndOneByteMoreIsDropped) {
  const std::string head = R"({"a":")" + std::string(kCap - 6, 'x');
  ASSERT_EQ(head.size(), kCap);

  const FramingRun run = frameReads({head, "x\"}", kNext});
  ASSERT_EQ(run.exception, "");

  EXPECT_EQ(run.reads[0].bufferAfter, head);
  EXPECT_FALSE(run.reads[0].queued);
  EXPECT_LE(run.reads[1].bufferAfter.size(), kCap);
  EXPECT_EQ(run.reads[2].bufferAfter, "");
  EXPECT_EQ(run.log, "Dropped " + std::to_string(kCap + 3) + kTooLong);
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0], readerValue(kNext));
}

// A message longer than the cap goes whole, with one line, whatever it holds; the
// message after it arrives.
struct LongValue {
  const char* name;
  std::string value;    // followed by kNext
  std::size_t dropped;  // bytes the one drop line counts
};

void PrintTo(const LongValue& c, std::ostream* os) { *os << c.name; }

const std::string kSwitchToRecord = R"({"msg_id":7,"type":"switch_to_rec_mode"})";

std::string longMessageHolding(const std::string& inner) {
  return R"({"msg_id":2,"list":[")" + std::string(kCap + kCap / 5, 'x') + "\"," + inner +
         R"(],"end":1})";
}

const LongValue kLongValues[] = {
    {"ObjectInsideIsNotAMessage", longMessageHolding(kSwitchToRecord),
     longMessageHolding(kSwitchToRecord).size()},
    {"BracketsInStringsAndCommentsAfterTheCap",
     longMessageHolding(R"("}}]]{", /* }] */ {"k":"]"} // }
)"),
     longMessageHolding(R"("}}]]{", /* }] */ {"k":"]"} // }
)")
         .size()},
    {"SpacesAfterItGoWithIt", longMessageHolding("1") + " \n", longMessageHolding("1").size() + 2},
    // Broken after the cap: the drop ends at the brace that broke it.
    {"BrokenByTheNextMessage", R"({"a":")" + std::string(kCap + 8192, 'x') + "\"", kCap + 8192 + 7},
};

class LongValues : public testing::TestWithParam<LongValue> {};

TEST_P(LongValues, AreDroppedWholeWithOneLine) {
  const LongValue& c = GetParam();
  // The receive pass's reads, and reads that cross the cap elsewhere.
  for (const std::size_t readSize : {std::size_t{4096}, std::size_t{1000}}) {
    SCOPED_TRACE("reads of " + std::to_string(readSize) + " bytes");
    const FramingRun run = frameReads(inReadsOf(c.value + kNext, readSize));
    ASSERT_EQ(run.exception, "");
    EXPECT_EQ(run.log, "Dropped " + std::to_string(c.dropped) + kTooLong);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0], readerValue(kNext));
    EXPECT_EQ(run.reads.back().bufferAfter, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Messages, LongValues, testing::ValuesIn(kLongValues),
                         [](const testing::TestParamInfo<LongValue>& info) {
                           return std::string(info.param.name);
                         });

// A long head that never closes stops swallowing the stream after another cap's
// worth: the drop then ends at the next '{'.
TEST(FramingCap, ALongHeadThatNeverClosesEndsItsDropAfterAnotherCap) {
  std::string stream = R"({"a":[)" + std::string(kCap, ' ');
  while (stream.size() < 3 * kCap) stream += R"({"msg_id":99},)";
  stream += "\n";
  const FramingRun run = frameReads(inReadsOf(stream, 4096));
  ASSERT_EQ(run.exception, "");
  const std::string firstLine = run.log.substr(0, run.log.find('\n') + 1);
  ASSERT_EQ(firstLine.find("Dropped "), 0u);
  const std::size_t skipped = std::stoul(firstLine.substr(8));
  EXPECT_GT(skipped, 2 * kCap);
  EXPECT_LT(skipped, 2 * kCap + 3 * 4096);  // reads that crossed the caps, then up to a {
  EXPECT_EQ(firstLine, "Dropped " + std::to_string(skipped) + kTooLong);
  // From there on the objects are taken as messages again.
  ASSERT_FALSE(run.messages.empty());
  EXPECT_EQ(run.messages.front(), readerValue(R"({"msg_id":99})"));
}

TEST(FramingCap, AMessageOfExactlyTheCapIsQueuedOnceAtTheEnd) {
  const std::string message = R"({"a":")" + std::string(kCap - 8, 'y') + "\"}";
  ASSERT_EQ(message.size(), kCap);

  const FramingRun run = frameReads(inReadsOf(message, 4096));
  ASSERT_EQ(run.exception, "");

  for (std::size_t i = 0; i + 1 < run.reads.size(); ++i) {
    ASSERT_FALSE(run.reads[i].queued) << "read " << i + 1;
  }
  EXPECT_TRUE(run.reads.back().queued);
  EXPECT_EQ(run.reads.back().bufferAfter, "");
  EXPECT_EQ(run.log, "");
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0]["a"].asString().size(), kCap - 8);
}

TEST(FramingCost, BytesAlreadyScannedAreNotScannedAgain) {
  // Rescanning or reparsing the head on every read would make this quadratic:
  // tens of seconds for a quarter of a mebibyte fed one byte at a time.
  const std::string message = R"({"a":")" + std::string(256 * 1024, 'z') + "\"}";
  MessageFramer framer;
  MessageQueue queue;

  const auto start = std::chrono::steady_clock::now();
  for (const char byte : message) framer.receive(&byte, 1, queue);
  const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();

  EXPECT_LT(tookMs, 2000);
  EXPECT_EQ(queue.size(), 1u);
  EXPECT_EQ(framer.pending(), "");
}

// Heads that fail late, full of '{' that each start a new attempt: retrying from
// every one of them would rescan the head once per brace.
struct LateFailure {
  const char* name;
  std::string stream;
};

void PrintTo(const LateFailure& c, std::ostream* os) { *os << c.name; }

std::string bracesInAComment(std::size_t size) {
  std::string text;
  while (text.size() < size) text += R"({"msg_id":7 // )";
  return text;
}

const LateFailure kLateFailures[] = {
    {"UnreadableByteAfterALongComment", bracesInAComment(256 * 1024) + "\nx" + kNext},
    // After a comment behind a value the reader takes any one token for the
    // separator, a '{' too; the ']' here is that token, and the '{' after it breaks
    // the head.
    {"CommentPastTheCap", bracesInAComment(kCap + kCap / 4) + "\n]" + kNext},
};

class LateFailures : public testing::TestWithParam<LateFailure> {};

TEST_P(LateFailures, CostAboutOneScanAndTheNextMessageArrives) {
  const auto start = std::chrono::steady_clock::now();
  const FramingRun run = frameReads(inReadsOf(GetParam().stream, 4096));
  const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
  ASSERT_EQ(run.exception, "");

  EXPECT_LT(tookMs, 2000);
  for (std::size_t i = 0; i < run.reads.size(); ++i) {
    ASSERT_LE(run.reads[i].bufferAfter.size(), kCap) << "after read " << i + 1;
  }
  EXPECT_EQ(run.reads.back().bufferAfter, "");
  ASSERT_FALSE(run.messages.empty());
  EXPECT_EQ(run.messages.back(), readerValue(kNext));
}

INSTANTIATE_TEST_SUITE_P(Heads, LateFailures, testing::ValuesIn(kLateFailures),
                         [](const testing::TestParamInfo<LateFailure>& info) {
                           return std::string(info.param.name);
                         });

// Retrying from the next '{' inside the failed head is kept where it is cheap: it
// finds a message that cut the one before it short.
TEST(FramingResync, AMessageCutShortByTheNextOneLeavesTheNextOneWhole) {
  const std::string whole = R"({"msg_id":7,"type":"switch_to_rec_mode"})";
  const FramingRun run = frameReads({R"({"msg_id":7,"ty)" + whole});
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0], readerValue(whole));
  EXPECT_EQ(run.log, "Dropped 15 bytes of unreadable data from the camera\n");
}

}  // namespace

}  // namespace tovrin
