// What a hostile file or camera gives the real executable, under a camera's
// address-space limit: it ends with status 0, its memory and log stay within a
// small multiple of what it was given, and nothing is sent altered.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/Handshake.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"

namespace tovrin {

namespace {

// About what a small camera leaves the program.
constexpr const char* kAddressSpaceLimit = "--as=314572800";

std::string nested(int depth, const std::string& inner) {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// The largest peak resident size, in KiB, of the children this test process has
// waited for: the program's, as its simulator stays far smaller.
long childrenPeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

// Starts the program in `session` against the simulator, under the address-space
// limit. prlimit starts the program itself, with no runner between.
::testing::AssertionResult startLimited(ProgramRun& session, const std::string& config,
                                        const std::string& script) {
  return ProgramStart()
      .config(config)
      .simulator(script, {"--mode", "record"})
      .through({"prlimit", kAddressSpaceLimit, "--"})
      .runner({})
      .in(session);
}

// A preset whose first messages are nested as deep as the reader goes, sixty of
// them (as many as the program's count of values allows), then one ordinary
// message: 6 KB each in the file, once some 3 MB each in the log.
std::string deepConfig() {
  std::string messages;
  for (int i = 0; i < 60; ++i) {
    messages += R"({"msg_id": 2, "type": "deep", "param": )" + nested(990, "1") + "},\n";
  }
  messages += R"({"msg_id": 2, "type": "video_resolution", "param": "1920x1080 30P"})";
  return R"({"record": {"modes": [{"name": "video", "messages": [)" + messages + "]}]}}";
}

TEST(InputBounds, DeeplyNestedMessagesAreLeftOutAndTheRestIsSent) {
  REQUIRE_PRIVATE_WORLD();
  if (underEmulation()) GTEST_SKIP() << "the limit would bind the emulator, not the program";
  if (kSanitizedBuild) GTEST_SKIP() << "the limit cannot hold the sanitizer's shadow memory";
  const std::string config = deepConfig();
  ProgramRun session;
  ASSERT_TRUE(startLimited(session, config, "wait 1000\nclose\n"));
  ASSERT_TRUE(session.program.waitForLine("Switching record to: video", scaledMs(5000)))
      << describeRun(session);
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  const long peak = childrenPeakKiB();
  EXPECT_TRUE(session.program.exitedWith(0)) << session.program.statusText();

  // The file is 0.36 MB; before nesting was bounded the program built a 180 MB log line.
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 64 * 1024) << "peak resident KiB";
  RecordProperty("peak_kib", std::to_string(peak));
  EXPECT_LT(session.program.text().size(), config.size()) << "the log outgrew the file";

  const std::vector<std::string> lines = session.program.lines();
  EXPECT_EQ(countOf(lines,
                    "Message 0 of preset 0 of record nests deeper than 8 levels: left "
                    "out, never sent"),
            1);
  EXPECT_EQ(countOf(lines,
                    "Message 59 of preset 0 of record nests deeper than 8 levels: left "
                    "out, never sent"),
            1);
  const std::vector<std::string> received = textsOf(entriesOfKind(session.timeline(), "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 1, opening)) << describeRun(session);
  const std::vector<std::string> sent = afterHandshake(received, opening);
  ASSERT_EQ(sent.size(), 1u) << describeRun(session);
  EXPECT_NE(sent[0].find("\"1920x1080 30P\""), std::string::npos) << sent[0];
}

TEST(InputBounds, ADeeplyNestedCameraMessageIsDroppedWithALine) {
  REQUIRE_PRIVATE_WORLD();
  if (underEmulation()) GTEST_SKIP() << "the limit would bind the emulator, not the program";
  if (kSanitizedBuild) GTEST_SKIP() << "the limit cannot hold the sanitizer's shadow memory";
  const std::string deep = R"({"msg_id":7,"param":)" + nested(990, "1") + "}";
  std::string script = "wait 300\n";
  for (int i = 0; i < 20; ++i) script += "send " + deep + "\n";
  script += "wait 300\nswitch capture\nwait 700\nclose\n";
  ProgramRun session;
  ASSERT_TRUE(startLimited(session, R"({"capture": {"modes": [{"name": "photo"}]}})", script));
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << session.program.statusText();

  const std::vector<std::string> lines = session.program.lines();
  EXPECT_EQ(countOf(lines, "Dropped " + std::to_string(deep.size()) +
                               " bytes of a message nested deeper than 8 levels"),
            20)
      << describeRun(session);
  // Still in step with the camera after them.
  EXPECT_EQ(countOf(lines, "Switching capture to: photo"), 1) << describeRun(session);
  EXPECT_LT(session.program.text().size(), 20 * deep.size()) << "the log outgrew the messages";
}

// A file saved in Latin-1: the writer would take 0xe9 for the start of a
// three-byte character and send "Caf\u9812ouge".
TEST(InputBounds, TextThatIsNotUtf8IsNeverSent) {
  REQUIRE_PRIVATE_WORLD();
  const std::string config =
      "{\"record\": {\"modes\": [{\"name\": \"Caf\xe9\", \"messages\": [\n"
      "  {\"msg_id\": 2, \"type\": \"title\", \"param\": \"Caf\xe9 Rouge\"},\n"
      "  {\"msg_id\": 2, \"type\": \"caf\xc3\xa9\", \"param\": \"on\"}]}]}}";
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(config)
                  .simulator("wait 1000\nclose\n", {"--mode", "record"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << session.program.statusText();

  const std::vector<std::string> lines = session.program.lines();
  // The name is logged byte for byte.
  EXPECT_EQ(countOf(lines, "Switching record to: Caf\xe9"), 1) << describeRun(session);
  EXPECT_EQ(countOf(lines,
                    "Message 0 of preset 0 of record is not sent: it holds text that is "
                    "not UTF-8, which would reach the camera altered"),
            1)
      << describeRun(session);
  const std::vector<std::string> received = textsOf(entriesOfKind(session.timeline(), "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 1, opening)) << describeRun(session);
  const std::vector<std::string> sent = afterHandshake(received, opening);
  ASSERT_EQ(sent.size(), 1u) << describeRun(session);
  // UTF-8 goes out as the writer escapes it, which means the same text.
  EXPECT_NE(sent[0].find("\"caf\\u00e9\""), std::string::npos) << sent[0];
}

}  // namespace

}  // namespace tovrin
