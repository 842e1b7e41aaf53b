// The simulator's scripted session with the program as its child (`--run`), the
// way users watch the program work: one timeline with the messages, the LEDs
// and the program's own log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Handshake.h"
#include "tests/support/LedTimeline.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"
#include "tests/support/TempFolder.h"

namespace tovrin {

namespace {

// The raw string uses the delimiter x because the param text itself contains a parenthesis
// followed by a quote, which would end a plain R"( literal early. The spacing must match the
// program's output exactly, since the result is compared as a whole string.
std::string photoMessage(int token) {
  return R"x({   "msg_id" : 2,   "param" : "16M (4608x3456 4:3)",   "token" : )x" +
         std::to_string(token) + R"(,   "type" : "photo_size"})";
}

// The first capture preset of the sample configuration, "photo".
const std::vector<LedPattern> kPhotoLeds = {
    {"bluepower", "1", 1000}, {"redpower", "0", 1000}, {"shutter", "0", 1000}, {"wifi", "10", 500}};

// The end of the close leaves 250 ms to the next wifi edge.
const char* const kScript = "# the first preset blinks wifi for a while\nwait 2250\nclose\n";

struct RunCase {
  const char* name;
  bool preview;  // tovrin-preview, whose GPIO FIFO the simulator makes beside it
};

class ScriptedRun : public ::testing::TestWithParam<RunCase> {};

// The simulator starts the program here, so the test waits on and reads one process only: the
// messages, the LED edges and the program's log all come out of the simulator's output.
TEST_P(ScriptedRun, TimelineShowsMessagesLedsAndTheProgramsLog) {
  REQUIRE_PRIVATE_WORLD();
  const RunCase& c = GetParam();
  if (c.preview && underEmulation()) GTEST_SKIP() << "tovrin-preview is a host build";

  ProgramRun run;
  ProgramStart start;
  start.config(sampleConfig()).simulator(kScript, {"--mode", "capture"}).startedBySimulator();
  if (c.preview) {
    start.copyOf(previewExe(), "tovrin-preview").runner({});
  } else {
    start.gpio(kGpioPath);
  }
  ASSERT_TRUE(start.in(run));
  Process& sim = run.sim;
  ASSERT_TRUE(sim.waitForExit(scaledMs(10000))) << sim.output();
  EXPECT_TRUE(sim.exitedWith(0)) << sim.statusText() << "\n" << sim.output();

  const std::vector<TimelineEntry> timeline = parseTimeline(sim.lines());
  const std::vector<std::string> received = textsOf(entriesOfKind(timeline, "recv"));
  Handshake opening;
  // No --token option is passed in this run, so the handshake is checked against 1; later
  // expectations use the token read from it.
  ASSERT_TRUE(readHandshake(received, 1, opening)) << sim.output();
  const std::string photo = photoMessage(opening.token);
  EXPECT_EQ(afterHandshake(received, opening), std::vector<std::string>{photo}) << sim.output();
  EXPECT_TRUE(containsInOrder(
      textsOf(entriesOfKind(timeline, "log")),
      {"SUCCESS", "SENDING MESSAGE: " + std::string(kTokenRequestWire),
       " GOT A TOKEN!!! " + std::to_string(opening.token),
       "SENDING MESSAGE: " + systemModeQueryWire(opening.token), "Switching capture to: photo",
       "SENDING MESSAGE: " + photo, "No bytes available on readable socket, closing connection",
       "closeConnection()", "closeConnection()"}))
      << sim.output();

  // The simulator closed, then its child ended by itself with status 0.
  std::vector<std::string> ending;
  // Collects both kinds in timeline order, so an exit ahead of the close, or a second entry of
  // either kind, fails the comparison. The close carries no text, which leaves "closed " with its
  // trailing space.
  for (const TimelineEntry& entry : timeline) {
    if (entry.kind == "closed" || entry.kind == "exit") {
      ending.push_back(entry.kind + " " + entry.text);
    }
  }
  EXPECT_EQ(ending, (std::vector<std::string>{"closed ", "exit 0"})) << sim.output();

  const int applied = firstTimeOf(timeline, "recv", photo);
  const std::vector<TimelineEntry> closed = entriesOfKind(timeline, "closed");
  ASSERT_GE(applied, 0) << sim.output();
  // Must hold before closed.front() is read below, as front() on an empty vector is undefined.
  ASSERT_EQ(closed.size(), 1u) << sim.output();
  // The search is given one millisecond before the message's stamp, so started may come out as
  // applied - 1. The bound below therefore limits lateness only.
  const int started = firstLedTime(timeline, applied - 1);
  ASSERT_GE(started, 0) << sim.output();
  EXPECT_LE(started - applied, 5 + timingSlackMs()) << sim.output();
  // Every LED is checked over the same window, from the first LED entry to the close. With 500 ms
  // steps wifi changes at about 500, 1000, 1500 and 2000 ms, and a close near 2250 ms falls midway
  // before the change at 2500. The one-step patterns have to hold their level throughout.
  for (const LedPattern& led : kPhotoLeds) {
    EXPECT_TRUE(ledFollowsPattern(timeline, led, started, closed.front().ms, timingSlackMs()));
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ScriptedRun,
                         ::testing::Values(RunCase{"Preview", true},
                                           RunCase{"ProgramWithFixedGpioPath", false}),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                           // gtest accepts only letters, digits and underscores in this suffix, so
                           // RunCase names must keep to them and stay unique.
                           return std::string(info.param.name);
                         });

}  // namespace

}  // namespace tovrin
