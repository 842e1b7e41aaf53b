// A pass of the run loop reads the clock once: on the camera each reading is a
// system call or a trip through the vDSO, and an idle pass is little else. Only
// a pass that did something slow (a single click's preset, a reload) reads it
// again, so that its wait does not start from before that work.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "leds/StatusLeds.h"
#include "platform/StopFlags.h"
#include "tests/support/ConnectedController.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LogCapture.h"

namespace tovrin {

namespace {

struct ClockCase {
  const char* what;
  // Puts the controller in the state of the row before its pass at 1000 ms.
  std::function<void(ModeController&)> setUp;
  unsigned readings;
  // A line the pass logs, which shows it did what the row is about.
  const char* logged;
};

void holdSession(ModeController& controller) { controller.testOnlyCamera().useToken(1); }

// clang-format off
const ClockCase kPasses[] = {
    {"a session held, nothing due", holdSession, 1, ""},
    {"no token yet: the pass asks for one",
     [](ModeController&) {}, 1, ""},
    {"four LEDs stepping on this tick",
     [](ModeController& c) {
       holdSession(c);
       for (const StatusLedIndex led : {kBluePower, kRedPower, kShutter, kWifi}) c.testOnlyLights().assign(led, 5, "10");
     },
     1, ""},
    {"a click window still open",
     [](ModeController& c) { holdSession(c); c.testOnlyClicks().switchAt(900); }, 1, ""},
    {"a single click falls due and applies the mode's preset",
     [](ModeController& c) { holdSession(c); c.testOnlyPresets().setMode("record"); c.testOnlyClicks().switchAt(400); },
     2, "single click!"},
    {"a reload was asked for",
     [](ModeController& c) { holdSession(c); reloadRequested = 1; }, 2, "ERROR LOADING: "},
};
// clang-format on

TEST(PassClock, IsReadOnceAPassAndAgainOnlyAfterSlowWork) {
  for (const ClockCase& row : kPasses) {
    SCOPED_TRACE(row.what);
    LogCapture loading;  // the controller loads the (missing) configuration
    ConnectedController link;
    loading.text();
    ASSERT_TRUE(link.connected());
    row.setUp(link.controller);
    setFakeElapsedMs(1000);
    LogCapture capture;
    const unsigned before = fakeClockReadings();
    link.controller.runPass();
    const unsigned readings = fakeClockReadings() - before;
    const std::string log = capture.text();
    EXPECT_EQ(readings, row.readings);
    EXPECT_NE(log.find(row.logged), std::string::npos) << log;
    EXPECT_EQ(reloadRequested, 0);
  }
}

}  // namespace

}  // namespace tovrin
