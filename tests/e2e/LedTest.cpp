// The LEDs through the real GPIO path, /proc/ambarella/gpio in this test's own
// /proc: the simulator reads the pin writes from a FIFO there and shows them on
// its timeline.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/Handshake.h"
#include "tests/support/LedTimeline.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"

namespace tovrin {

namespace {

// One record preset: a blinking LED, one that is on for good, one with a step
// that holds its level. The red LED is left out and must never be written.
const char* const kLightsConfig = R"({
  "record": { "modes": [ {
    "name": "lights",
    "leds": [
      { "id": "bluepower", "pattern": "10", "interval": 500 },
      { "id": "wifi", "pattern": "1", "interval": 100 },
      { "id": "shutter", "pattern": "1x0", "interval": 200 }
    ],
    "messages": [ { "msg_id": 2, "type": "lights" } ]
  } ] }
})";

const std::vector<LedPattern> kLights = {
    {"bluepower", "10", 500},
    {"wifi", "1", 100},
    {"shutter", "1x0", 200},
};

std::string lightsMessage(int token) {
  return R"({   "msg_id" : 2,   "token" : )" + std::to_string(token) + R"(,   "type" : "lights"})";
}

// The preset is applied by the first reply, then again 1.75 s later by a double
// switch (record has one preset, so stepping wraps onto the same one). Neither
// moment falls near a step edge of the patterns.
const char* const kReapplyScript = "wait 1650\ndouble\nwait 1300\nclose\n";

TEST(Leds, PatternsPlayAtTheirIntervalsAndRestartWhenReapplied) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(std::string(kLightsConfig))
                  .simulator(kReapplyScript, {"--mode", "record"})
                  .gpio(kGpioPath)
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(10000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);
  EXPECT_EQ(countOf(session.program.lines(), "Switching record to: lights"), 2)
      << describeRun(session);

  const std::vector<TimelineEntry> timeline = session.timeline();
  const int slack = timingSlackMs();
  Handshake opening;
  ASSERT_TRUE(readHandshake(textsOf(entriesOfKind(timeline, "recv")), 1, opening))
      << describeRun(session);
  const std::string lights = lightsMessage(opening.token);
  const int firstApplied = firstTimeOf(timeline, "recv", lights);
  ASSERT_GE(firstApplied, 0) << describeRun(session);
  const int reapplied = firstTimeOf(timeline, "recv", lights, firstApplied + 1);
  ASSERT_GE(reapplied, 0) << describeRun(session);
  const std::vector<TimelineEntry> closed = entriesOfKind(timeline, "closed");
  ASSERT_EQ(closed.size(), 1u) << describeRun(session);

  // Each application starts every pattern on the next 5 ms tick, from its first step.
  const int firstStart = firstLedTime(timeline, firstApplied - 1);
  const int secondStart = firstLedTime(timeline, reapplied - 1);
  ASSERT_GE(firstStart, 0) << describeRun(session);
  ASSERT_GE(secondStart, 0) << describeRun(session);
  EXPECT_LE(firstStart - firstApplied, 5 + slack) << describeRun(session);
  EXPECT_LE(secondStart - reapplied, 5 + slack) << describeRun(session);

  for (const LedPattern& led : kLights) {
    EXPECT_TRUE(ledFollowsPattern(timeline, led, firstStart, secondStart, slack));
    EXPECT_TRUE(ledFollowsPattern(timeline, led, secondStart, closed.front().ms, slack));
  }
  for (const TimelineEntry& entry : entriesOfKind(timeline, "led")) {
    EXPECT_EQ(entry.text.find("redpower"), std::string::npos)
        << "T+" << entry.ms << " " << entry.text;
  }
}

}  // namespace

}  // namespace tovrin
