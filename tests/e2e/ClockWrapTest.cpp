// The elapsed milliseconds wrap after 49.7 days. A clock shim preloaded into the
// program jumps its monotonic clock so that the wrap comes seconds after start:
// LED patterns, a new preset's LEDs, a click window and the token upkeep go on
// across it as on either side.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/LedTimeline.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"

namespace tovrin {

namespace {

// Record blinks red from the first reply on; a single switch to capture lights
// wifi.
const char* const kWrapConfig = R"({
  "record":  { "modes": [ { "leds": [ { "id": "redpower", "pattern": "10", "interval": 200 } ] } ] },
  "capture": { "modes": [ { "leds": [ { "id": "wifi", "pattern": "10", "interval": 100 } ] } ] }
})";
const LedPattern kRed = {"redpower", "10", 200};
const LedPattern kWifi = {"wifi", "10", 100};

// The clock jumps 1 s after start, by a whole number of red's 400 ms cycles, so
// that red stays in step, and the wrap comes 4096 ms after start.
constexpr int kJumpAtMs = 1000;
constexpr int kWrapAtMs = 4096;
constexpr int64_t kJumpByMs = (int64_t{1} << 32) - kWrapAtMs;
static_assert(kJumpByMs % 400 == 0, "the jump keeps red's pattern in step");

// The camera ends the session 2.5 s in (the next token request is due 5 s
// later, after the wrap) and switches to capture about 200 ms before the wrap.
const char* const kWrapScript =
    "wait 2500\ndisconnect\nwait 1400\nswitch capture\nwait 4800\nclose\n";

TEST(ClockWrap, TimedBehaviourGoesOnAcrossTheWrapOfTheElapsedMilliseconds) {
  REQUIRE_PRIVATE_WORLD();
  // A static camera build under qemu cannot take a preloaded library.
  if (underEmulation()) GTEST_SKIP() << "the clock shim needs a dynamically linked program";
  ProgramRun session;
  ASSERT_TRUE(
      ProgramStart()
          .config(std::string(kWrapConfig))
          .simulator(kWrapScript, {"--mode", "record"})
          .gpio(kGpioPath)
          .through({"env", std::string("LD_PRELOAD=") + TOVRIN_CLOCK_SHIM_LIBRARY,
                    "TOVRIN_CLOCK_JUMP_AT_MS=" + std::to_string(kJumpAtMs),
                    "TOVRIN_CLOCK_JUMP_BY_MS=" + std::to_string(kJumpByMs), preloadOptions()})
          .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(15000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  const std::vector<TimelineEntry> timeline = session.timeline();
  const int slack = timingSlackMs();
  const std::string tokenRequest = R"({   "msg_id" : 257,   "token" : 0})";
  // The program's clock starts just before its first request.
  const int started = firstTimeOf(timeline, "recv", tokenRequest);
  ASSERT_GE(started, 0) << describeRun(session);
  const int wrap = started + kWrapAtMs;

  // Token upkeep: asked at once before the wrap, and again 5 s after the
  // disconnect, which is after it.
  int disconnected = -1;
  int switched = -1;
  for (const TimelineEntry& entry : entriesOfKind(timeline, "send")) {
    if (disconnected < 0 && entry.text.find("1793") != std::string::npos) disconnected = entry.ms;
    if (switched < 0 && entry.text.find("switch_to_cap_mode") != std::string::npos) {
      switched = entry.ms;
    }
  }
  ASSERT_GE(disconnected, 0) << describeRun(session);
  ASSERT_GE(switched, 0) << describeRun(session);
  ASSERT_LT(switched, wrap) << "the switch came after the wrap: " << describeRun(session);
  const int askedAgain = firstTimeOf(timeline, "recv", tokenRequest, disconnected);
  ASSERT_GE(askedAgain, 0) << "no token request after the disconnect: " << describeRun(session);
  EXPECT_GT(askedAgain, wrap) << describeRun(session);
  EXPECT_GE(askedAgain - disconnected, 5000 - slack) << describeRun(session);
  EXPECT_LE(askedAgain - disconnected, 5000 + 5 + slack) << describeRun(session);

  // Red blinks in step from its start through the wrap until the single click,
  // which comes 500 ms after the switch, after the wrap, and lights wifi.
  const int redStarted = firstLedTime(timeline, started);
  const int wifiStarted = firstTimeOf(timeline, "led", "wifi on", switched);
  ASSERT_GE(redStarted, 0) << describeRun(session);
  ASSERT_GE(wifiStarted, 0) << "no LED lit after the wrap: " << describeRun(session);
  EXPECT_GE(wifiStarted - switched, 500 - slack) << describeRun(session);
  EXPECT_LE(wifiStarted - switched, 500 + 5 + slack) << describeRun(session);
  EXPECT_GT(wifiStarted, wrap) << describeRun(session);
  EXPECT_TRUE(ledFollowsPattern(timeline, kRed, redStarted, wifiStarted - 50, slack));
  // Wifi until the next session's reply applies capture's preset again.
  EXPECT_TRUE(ledFollowsPattern(timeline, kWifi, wifiStarted, askedAgain - 30, slack));
}

}  // namespace

}  // namespace tovrin
