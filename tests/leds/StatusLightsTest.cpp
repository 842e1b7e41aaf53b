// The four LED channels on their own: each built from its row of kStatusLeds,
// stepped once per 5 ms tick.

#include <gtest/gtest.h>

#include <vector>

#include "leds/StatusLights.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingGpio.h"

namespace tovrin {

namespace {

TEST(StatusLights, EachChannelDrivesThePinOfItsLedAtItsOnLevel) {
  for (int led = 0; led < kStatusLedCount; ++led) {
    SCOPED_TRACE(kStatusLeds[led].id);
    StatusLights lights;
    EXPECT_EQ(lights.testOnlyChannel(led).testOnlyPin(), kStatusLeds[led].pin);
    EXPECT_EQ(lights.testOnlyChannel(led).testOnlyOnLevel(), kStatusLeds[led].onLevel);

    lights.assign(led, 100, "10");
    clearPinWrites();
    setFakeElapsedMs(1000);
    lights.updateAt(1000);
    lights.updateAt(1100);
    const uint8_t pin = kStatusLeds[led].pin;
    const uint8_t on = kStatusLeds[led].onLevel;
    EXPECT_EQ(pinWrites(), (std::vector<PinWrite>{{pin, on, 1000}, {pin, uint8_t(on ^ 1), 1000}}))
        << "only the assigned LED's pin is written, lit and then dark";
  }
}

struct TickCase {
  const char* what;
  uint32_t firstMs;
  uint32_t secondMs;
  bool secondSteps;
};

// clang-format off
const TickCase kTicks[] = {
    {"within one tick",                 1000, 1004, false},
    {"in the next tick",                1000, 1005, true},
    {"after the elapsed time wrapped",  4294967295u, 0, true},
};
// clang-format on

TEST(StatusLights, ChannelsStepOnlyWhenTheTickChanges) {
  for (const TickCase& tick : kTicks) {
    SCOPED_TRACE(tick.what);
    StatusLights lights;
    lights.updateAt(tick.firstMs);
    // A one-step pattern is written on the first update after assign, so a write
    // shows that the channels were stepped.
    lights.assign(kRedPower, 1, "1");
    clearPinWrites();
    lights.updateAt(tick.secondMs);
    EXPECT_EQ(pinWrites().size(), tick.secondSteps ? 1u : 0u);
    EXPECT_EQ(lights.testOnlyTicks(),
              (tick.secondSteps ? tick.secondMs : tick.firstMs) / kLedTickMs);
  }
}

TEST(StatusLights, ClearAllStopsEveryPattern) {
  StatusLights lights;
  for (int led = 0; led < kStatusLedCount; ++led) lights.assign(led, 10, "10");
  lights.clearAll();
  clearPinWrites();
  for (uint32_t ms = 5; ms <= 100; ms += 5) lights.updateAt(ms);
  EXPECT_TRUE(pinWrites().empty());
  for (int led = 0; led < kStatusLedCount; ++led)
    EXPECT_EQ(lights.testOnlyChannel(led).testOnlyPattern(), "");
}

}  // namespace

}  // namespace tovrin
