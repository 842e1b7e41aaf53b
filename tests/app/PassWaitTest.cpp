// How long a pass of the run loop waits: until the soonest of what is due (the
// next LED step, the end of a click window, the next token request), with no
// limit when nothing is, against the hand-set clock.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "app/ModeController.h"
#include "leds/StatusLeds.h"
#include "tests/support/FakeClock.h"
#include "util/DueTime.h"

namespace tovrin {

namespace {

struct WaitCase {
  const char* what;
  // Puts the controller in the state of the row; the clock reads what it sets.
  std::function<void(ModeController&)> setUp;
  uint32_t nowMs;
  uint32_t waitMs;
};

// The LED tick at `ms`, as a pass that read the clock then makes it.
void ledTickAt(ModeController& controller, uint32_t ms) {
  setFakeElapsedMs(ms);
  controller.updateLeds(ms);
}

// A held session: no token request is due.
void holdSession(ModeController& controller) { controller.testOnlyCamera().useToken(1); }

// Red blinking in 100 ms steps from 1000.
void blinkFrom1000(ModeController& controller) {
  holdSession(controller);
  controller.testOnlyLights().assign(kRedPower, 100, "10");
  ledTickAt(controller, 1000);
}

// clang-format off
const WaitCase kWaits[] = {
    {"nothing due: no limit",
     holdSession, 5000, kNothingDue},
    {"a pattern with its next change in 3 ms",
     blinkFrom1000, 1097, 3},
    {"a pattern's change that is due now",
     blinkFrom1000, 1100, 0},
    {"a pattern just assigned starts on the next tick",
     [](ModeController& c) { holdSession(c); ledTickAt(c, 1001); c.testOnlyLights().assign(kWifi, 100, "10"); },
     1002, 3},
    {"a pattern of one step, once written, is never due again",
     [](ModeController& c) { holdSession(c); c.testOnlyLights().assign(kWifi, 100, "1"); ledTickAt(c, 1000); },
     1001, kNothingDue},
    {"a step due within the tick already run waits for the next tick",
     [](ModeController& c) { holdSession(c); c.testOnlyLights().assign(kWifi, 1, "10"); ledTickAt(c, 1000); },
     1000, 5},
    {"a click window ending in 200 ms",
     [](ModeController& c) { holdSession(c); c.testOnlyClicks().switchAt(1000); }, 1300, 200},
    {"a click window whose end has passed",
     [](ModeController& c) { holdSession(c); c.testOnlyClicks().switchAt(1000); }, 1700, 0},
    {"no token asked for yet: due at once",
     [](ModeController&) {}, 40, 0},
    {"a token retry seconds off",
     [](ModeController& c) { c.testOnlyCamera().requestToken(1000); }, 3000, 3001},
    {"a token retry due in 1 ms",
     [](ModeController& c) { c.testOnlyCamera().requestToken(1000); }, 6000, 1},
    {"a token retry due",
     [](ModeController& c) { c.testOnlyCamera().requestToken(1000); }, 6001, 0},
    {"a token retry after a session ended",
     [](ModeController& c) {
       c.testOnlyCamera().useToken(3);
       c.testOnlyCamera().endSession(2000, SessionSetback::Ended);
     },
     6500, 501},
    {"a token retry after a second setback, twice as far off",
     [](ModeController& c) {
       c.testOnlyCamera().endSession(1000, SessionSetback::Refused);
       c.testOnlyCamera().endSession(2000, SessionSetback::Refused);
     },
     11500, 501},
    {"several at once: the soonest counts",
     [](ModeController& c) {
       blinkFrom1000(c);
       c.testOnlyClicks().switchAt(1090);
       c.testOnlyCamera().endSession(1000, SessionSetback::Ended);
     },
     1097, 3},
    {"several at once, the click window first",
     [](ModeController& c) { blinkFrom1000(c); c.testOnlyClicks().switchAt(560); }, 1050, 10},
    {"a click window across the clock's wrap",
     [](ModeController& c) { holdSession(c); c.testOnlyClicks().switchAt(4294967100u); }, 4294967200u, 400},
    {"a pattern step across the clock's wrap",
     [](ModeController& c) {
       holdSession(c); c.testOnlyLights().assign(kRedPower, 100, "10"); ledTickAt(c, 4294967250u);
     },
     4294967290u, 60},
    {"a token retry across the clock's wrap",
     [](ModeController& c) { c.testOnlyCamera().requestToken(4294963000u); }, 4294967200u, 801},
};
// clang-format on

TEST(PassWait, LastsUntilTheSoonestDueTime) {
  for (const WaitCase& row : kWaits) {
    SCOPED_TRACE(row.what);
    ModeController controller;
    row.setUp(controller);
    setFakeElapsedMs(row.nowMs);
    EXPECT_EQ(controller.msUntilNextDue(row.nowMs), row.waitMs);
  }
}

}  // namespace

}  // namespace tovrin
