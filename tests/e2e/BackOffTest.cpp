// The program against another client (the phone app) that holds the camera for
// ten minutes of the program's time, under each reading of 1793: the program
// never answers 1793, asks at most 8 times in those minutes, has its presets back
// within the wait in force once the client leaves, and after holding its session
// for over 2 min starts again at a 5 s wait. Its clock runs 40 times as fast
// (tests/support/ClockShim.cpp); the simulator keeps real time, so its 1 s for
// an answer to 1793 is 40 s of the program's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Handshake.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"

namespace tovrin {

namespace {

constexpr int kScale = 40;
constexpr int kTenMinutesMs = 10 * 60 * 1000 / kScale;  // real ms
constexpr int kMostRequests = 8;
constexpr int kLongestWaitMs = 125000;  // 2 min and one 5 s step, the program's

const std::string kQuestion = R"({ "msg_id": 1793 })";

struct BackOffCase {
  const char* name;
  const char* reading;
  // Whether the other client answers 1793; one that does not asks again every
  // 10 s of the program's time, taking the camera back.
  bool answers;
  // What each of the program's requests costs the other client: the timeline
  // entry (kind and text) that counts it.
  const char* costKind;
  std::string cost;
};

std::string scriptFor(const BackOffCase& c) {
  std::string script = "wait 500\n";
  script += c.answers ? "client answer\n" : "client ignore\n";
  script += "client take\n";
  if (c.answers) {
    script += "wait " + std::to_string(kTenMinutesMs) + "\n";
  } else {
    for (int waited = 0; waited < kTenMinutesMs; waited += 250) script += "wait 250\nclient ask\n";
  }
  // Then the program gets the camera back and holds it for over 2 min of its
  // time before the client takes it again.
  script += "client leave\nwait 8000\nclient answer\nclient take\nwait 1500\nclose\n";
  return script;
}

int countIn(const std::vector<TimelineEntry>& timeline, const std::string& kind,
            const std::string& text, int fromMs, int toMs) {
  int count = 0;
  for (const TimelineEntry& entry : entriesOfKind(timeline, kind)) {
    if (entry.text == text && entry.ms >= fromMs && entry.ms <= toMs) ++count;
  }
  return count;
}

// The first grant of a session to the program at or after `fromMs`; -1 for none.
int grantTime(const std::vector<TimelineEntry>& timeline, int fromMs) {
  for (const TimelineEntry& entry : entriesOfKind(timeline, "send")) {
    if (entry.ms >= fromMs && entry.text.rfind(R"({ "rval": 0, "msg_id": 257,)", 0) == 0) {
      return entry.ms;
    }
  }
  return -1;
}

class BackOff : public ::testing::TestWithParam<BackOffCase> {};

TEST_P(BackOff, TheProgramGivesWayAndComesBackWithinTheWaitInForce) {
  REQUIRE_PRIVATE_WORLD();
  if (underEmulation()) GTEST_SKIP() << "the clock shim needs a dynamically linked program";
  const BackOffCase& c = GetParam();
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(sampleConfig())
                  .simulator(scriptFor(c), {"--mode", "record", "--other-client", c.reading})
                  .through({"env", std::string("LD_PRELOAD=") + TOVRIN_CLOCK_SHIM_LIBRARY,
                            "TOVRIN_CLOCK_SCALE=" + std::to_string(kScale), preloadOptions()})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(45000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  const std::vector<TimelineEntry> timeline = session.timeline();
  const int took = firstTimeOf(timeline, "client", "other client takes the session");
  const int left = firstTimeOf(timeline, "client", "other client leaves");
  const int tookAgain = firstTimeOf(timeline, "client", "other client takes the session", left);
  ASSERT_GE(took, 0) << describeRun(session);
  ASSERT_GT(left, took) << describeRun(session);
  ASSERT_GT(tookAgain, left) << describeRun(session);

  // Ten minutes of the other client: the program asks, but at most 8 times, and
  // each ask costs the client at most one question, refusal or takeover.
  const int requests = countIn(timeline, "recv", kTokenRequestWire, took, left);
  EXPECT_GE(requests, 2) << describeRun(session);
  EXPECT_LE(requests, kMostRequests) << describeRun(session);
  const int costs = countIn(timeline, c.costKind, c.cost, took, left);
  RecordProperty("requests", requests);
  RecordProperty("costs", costs);
  EXPECT_GE(costs, 1) << describeRun(session);
  EXPECT_LE(costs, kMostRequests) << describeRun(session);
  // The wait grew to its longest while the client held the camera.
  int longestWaits = 0;
  for (const std::string& line : session.program.lines()) {
    if (line.rfind("Next token request in 120 s: ", 0) == 0) ++longestWaits;
  }
  EXPECT_GE(longestWaits, 1) << describeRun(session);

  // Back within the wait in force after the client left, presets and all.
  const int back = grantTime(timeline, left);
  ASSERT_GE(back, 0) << describeRun(session);
  RecordProperty("backAfterMs", (back - left) * kScale);
  EXPECT_LE((back - left) * kScale, kLongestWaitMs + timingSlackMs() * kScale)
      << describeRun(session);
  int presetSentAt = -1;
  for (const TimelineEntry& entry : entriesOfKind(timeline, "recv")) {
    if (presetSentAt < 0 && entry.ms >= back && entry.text.rfind(R"({   "msg_id" : 2,)", 0) == 0) {
      presetSentAt = entry.ms;
    }
  }
  EXPECT_GE(presetSentAt, back) << "the record preset's message after the grant\n"
                                << describeRun(session);

  // Over 2 min held: the next setback waits 5 s again, not the 2 min before it.
  const int askedAgain = firstTimeOf(timeline, "recv", kTokenRequestWire, tookAgain);
  ASSERT_GE(askedAgain, 0) << describeRun(session);
  EXPECT_LT((askedAgain - tookAgain) * kScale, 10000) << describeRun(session);

  // 1793 is never answered.
  for (const TimelineEntry& entry : entriesOfKind(timeline, "recv")) {
    EXPECT_EQ(entry.text.find("1793"), std::string::npos) << entry.ms << " " << entry.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Readings, BackOff,
    ::testing::Values(BackOffCase{"QuestionAnswered", "question", true, "client",
                                  "other client got " + kQuestion},
                      BackOffCase{"QuestionIgnored", "question", false, "client",
                                  "other client got " + kQuestion},
                      BackOffCase{"Refusal", "refusal", true, "refused",
                                  std::string("-3, another client holds the session: ") +
                                      kTokenRequestWire}),
    [](const ::testing::TestParamInfo<BackOffCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace tovrin
