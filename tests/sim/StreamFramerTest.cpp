#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sim/camera/StreamFramer.h"

namespace tovrin::sim {
namespace {

// What the program's writer puts on the wire: no delimiter between objects.
const std::string kTokenRequest = R"({   "msg_id" : 257,   "token" : 0})";
const std::string kModeQuery = R"({   "msg_id" : 1,   "token" : 1,   "type" : "system_mode"})";

struct Piece {
  std::string text;
  bool isObject;
};

// All reads append to one frame list, so order across reads is kept. An empty list with finish set
// to true only flushes the framer.
std::vector<Piece> framesOf(StreamFramer& framer, const std::vector<std::string>& reads,
                            bool finish = false) {
  std::vector<Frame> frames;
  for (const std::string& read : reads) framer.feed(read.data(), read.size(), frames);
  if (finish) framer.finish(frames);
  std::vector<Piece> pieces;
  for (const Frame& frame : frames) pieces.push_back(Piece{frame.text, frame.isObject});
  return pieces;
}

void expectPieces(const std::vector<Piece>& actual, const std::vector<Piece>& expected) {
  // A fatal assertion stops this helper, not the calling test; it keeps the loop from indexing
  // past a shorter result.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].text, expected[i].text) << "frame " << i;
    EXPECT_EQ(actual[i].isObject, expected[i].isObject) << "frame " << i;
  }
}

TEST(StreamFramer, SeveralObjectsInOneReadComeOutOneByOne) {
  StreamFramer framer;
  expectPieces(framesOf(framer, {kTokenRequest + kModeQuery + "\n  " + kTokenRequest}),
               {{kTokenRequest, true}, {kModeQuery, true}, {kTokenRequest, true}});
}

TEST(StreamFramer, ObjectSplitAtEveryByteIsPutBackTogether) {
  const std::string stream = kModeQuery + kTokenRequest;
  StreamFramer framer;
  std::vector<std::string> reads;
  for (char c : stream) reads.push_back(std::string(1, c));
  expectPieces(framesOf(framer, reads), {{kModeQuery, true}, {kTokenRequest, true}});
}

TEST(StreamFramer, BracesAndQuotesInsideStringsDoNotEndTheObject) {
  // Backslashes pair up from the left: after two, a quote closes the string; after three, the
  // quote is escaped and the brace behind it is still text.
  const std::vector<std::string> objects = {
      R"({"type":"}}}","param":"{"})",          R"({"param":"say \"}\" twice"})",
      R"({"param":"ends in a backslash\\"})",   R"({"param":"\\\"}"})",
      R"({"a":{"b":{"c":"}"}},"d":[{"e":1}]})",
  };
  for (const std::string& object : objects) {
    // A new framer for each case keeps one failure from spoiling the next.
    StreamFramer framer;
    // Split inside the string, so the state has to carry over between reads.
    const std::size_t half = object.size() / 2;
    expectPieces(framesOf(framer, {object.substr(0, half), object.substr(half) + kTokenRequest}),
                 {{object, true}, {kTokenRequest, true}});
  }
}

TEST(StreamFramer, EscapeSplitAcrossReadsStillEscapes) {
  StreamFramer framer;
  // The backslash ends one read; the quote it escapes starts the next.
  expectPieces(framesOf(framer, {R"({"p":"a\)", R"("}"})"}), {{R"({"p":"a\"}"})", true}});
}

TEST(StreamFramer, GarbageBetweenObjectsIsItsOwnFrameAndFramingRecovers) {
  StreamFramer framer;
  // Whitespace around garbage is dropped but kept inside it, and unmatched closers must not upset
  // the nesting count for the next object.
  expectPieces(
      framesOf(framer, {"hello there " + kTokenRequest + " ]]} x" + kModeQuery}),
      {{"hello there", false}, {kTokenRequest, true}, {"]]} x", false}, {kModeQuery, true}});
}

TEST(StreamFramer, GarbageAloneIsHandedOutWithoutWaitingForMore) {
  StreamFramer framer;
  expectPieces(framesOf(framer, {"not json at all\n"}), {{"not json at all", false}});
  expectPieces(framesOf(framer, {kTokenRequest}), {{kTokenRequest, true}});
}

TEST(StreamFramer, OnlyWhitespaceBetweenObjectsGivesNothing) {
  StreamFramer framer;
  expectPieces(framesOf(framer, {" \n\t\r\n "}, true), {});
}

TEST(StreamFramer, UnfinishedObjectWaitsThenComesOutAsGarbageAtTheEnd) {
  StreamFramer framer;
  expectPieces(framesOf(framer, {R"({"msg_id":2,"param":"{")"}), {});
  expectPieces(framesOf(framer, {}, true), {{R"({"msg_id":2,"param":"{")", false}});
  // And the framer starts clean afterwards.
  expectPieces(framesOf(framer, {kTokenRequest}), {{kTokenRequest, true}});
}

TEST(StreamFramer, ObjectThatNeverClosesIsCutAtTheLimit) {
  StreamFramer framer(64);
  const std::string opening(100, '{');
  // Of 100 braces the first 64 form one frame; how the other 36 come out is left open, apart from
  // the size limit.
  const std::vector<Piece> pieces = framesOf(framer, {opening});
  ASSERT_FALSE(pieces.empty());
  EXPECT_EQ(pieces[0].text, std::string(64, '{'));
  EXPECT_FALSE(pieces[0].isObject);
  for (const Piece& piece : pieces) EXPECT_LE(piece.text.size(), 64u);
}

TEST(StreamFramer, UnclosedStringIsCutAtTheLimitAndTheNextObjectIsFound) {
  StreamFramer framer(64);
  // The first read is 9 + 80 = 89 bytes, so the cut at 64 falls inside the string. The late
  // closing quote must not hide the object after it.
  const std::vector<Piece> pieces =
      framesOf(framer, {"{\"runaway" + std::string(80, 'x'), "\"} " + kTokenRequest});
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_FALSE(pieces.front().isObject);
  EXPECT_EQ(pieces.back().text, kTokenRequest);
  EXPECT_TRUE(pieces.back().isObject);
}

TEST(StreamFramer, BinaryGarbageNeverCrashesAndLosesNoLaterObject) {
  std::string noise;
  // As 131 is odd, the 4096 steps yield each byte value 16 times, braces, quotes and backslashes
  // included.
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 131 + 7) % 256);
  StreamFramer framer(1024);
  std::vector<Frame> frames;
  framer.feed(noise.data(), noise.size(), frames);
  // Noise may leave an object or string open, which would swallow the request fed next.
  framer.finish(frames);
  for (const Frame& frame : frames) EXPECT_LE(frame.text.size(), 1024u);

  framer.feed(kTokenRequest.data(), kTokenRequest.size(), frames);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().text, kTokenRequest);
  EXPECT_TRUE(frames.back().isObject);
}

}  // namespace
}  // namespace tovrin::sim
