// The run loop turns every 1.5 ms for as long as the camera is on, mostly with
// nothing to do. Those passes must stay off the heap: on the camera's allocator
// every malloc and free costs time and battery, and a pass that allocates by
// mistake is a cost paid seven hundred times a second.

#include <gtest/gtest.h>
#include <json/value.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/ModeController.h"
#include "tests/alloc/HeapCounter.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FileGpio.h"
#include "tests/support/LoopbackPair.h"

namespace tovrin {

namespace {

constexpr uint32_t kTickMs = 5;

std::string describe(const HeapCalls& calls) {
  return std::to_string(calls.news) + " new, " + std::to_string(calls.deletes) + " delete, " +
         std::to_string(calls.mallocs) + " malloc, " + std::to_string(calls.frees) + " free";
}

// A controller connected to an idle camera, holding a token, so that a pass
// neither requests a token nor finds anything to read.
class IdleController : public ::testing::Test {
 protected:
  void SetUp() override {
    if (allocatorReplacedByChecker()) GTEST_SKIP() << "heap calls go to the memory checker";
    ASSERT_TRUE(line.connected());
    stopRequested = 0;
    setGpioFile(gpioFile.path());
    setFakeElapsedMs(0);
    controller.testOnlyCamera().attach(line.programEnd);
    controller.testOnlyCamera().useToken(5);
  }

  void TearDown() override {
    setGpioFile(nullptr);
    controller.testOnlyCamera().testOnlyDetach();  // the pair closes it
  }

  // Four patterns whose steps last a second, all started at `ms`.
  void startFourPatterns(uint32_t ms) {
    controller.testOnlyLights().assign(kBluePower, 1000, "10");
    controller.testOnlyLights().assign(kRedPower, 1000, "1100");
    controller.testOnlyLights().assign(kShutter, 1000, "0110");
    controller.testOnlyLights().assign(kWifi, 1000, "1000");
    setFakeElapsedMs(ms);
    controller.updateLeds();
  }

  // Runs one pass per LED tick from `fromMs` up to `toMs`, so that every pass
  // runs the tick.
  void passEachTick(uint32_t fromMs, uint32_t toMs) {
    for (uint32_t ms = fromMs; ms <= toMs; ms += kTickMs) {
      setFakeElapsedMs(ms);
      controller.runPass();
    }
  }

  LoopbackPair line;
  ModeController controller;
  ScratchGpioFile gpioFile;
};

TEST_F(IdleController, PassWithNothingToDoAllocatesNothing) {
  passEachTick(5, 20);  // first passes out of the way
  const HeapCalls calls = heapCallsDuring([&] { passEachTick(25, 400); });
  EXPECT_EQ(calls.total(), 0) << describe(calls);
  EXPECT_EQ(controller.testOnlyLights().testOnlyTicks(), 400 / kTickMs);
  EXPECT_EQ(stopRequested, 0);
}

TEST_F(IdleController, LedTickWithoutStepChangeAllocatesNothing) {
  startFourPatterns(5);
  const uint32_t ticksAtStart = controller.testOnlyLights().testOnlyTicks();
  // Every pass runs a tick that updates all four channels; none reaches the end
  // of its first step.
  const HeapCalls calls = heapCallsDuring([&] { passEachTick(10, 995); });
  EXPECT_EQ(calls.total(), 0) << describe(calls);
  EXPECT_EQ(controller.testOnlyLights().testOnlyTicks(), ticksAtStart + (995 - 5) / kTickMs);
  EXPECT_EQ(controller.testOnlyLights().testOnlyChannel(kBluePower).testOnlyLastStep(), 0u);
  EXPECT_EQ(controller.testOnlyLights().testOnlyChannel(kWifi).testOnlyLastStep(), 0u);
}

// What the GPIO file holds: the last record written.
std::string contentsOf(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A step change writes four pins through the GPIO file, with system calls only.
TEST_F(IdleController, LedTickThatChangesStepsAllocatesNothing) {
  startFourPatterns(5);
  const std::string before = contentsOf(gpioFile.path());
  const HeapCalls calls = heapCallsDuring([&] {
    setFakeElapsedMs(1005);
    controller.updateLeds();
  });
  EXPECT_EQ(calls.total(), 0) << describe(calls);
  EXPECT_EQ(controller.testOnlyLights().testOnlyChannel(kBluePower).testOnlyLastStep(), 1u);
  const std::string after = contentsOf(gpioFile.path());
  EXPECT_EQ(after.size(), 6u);
  EXPECT_NE(after, before);
}

// The counter has to see what the program does allocate, or the tests above
// would pass whatever the loop did.
TEST_F(IdleController, AllocatingWorkIsCounted) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::function<void()> work;
  };
  const Case cases[] = {
      {"a pass that receives a mode switch",
       [&] {
         const std::string notice = "{\"msg_id\":7,\"type\":\"switch_to_rec_mode\"}";
         ASSERT_TRUE(writeAll(line.cameraEnd, notice.data(), notice.size()));
         ASSERT_TRUE(readableWithin(line.programEnd, 1000));
       },
       [&] {
         setFakeElapsedMs(600);
         controller.runPass();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    const HeapCalls calls = heapCallsDuring(c.work);
    EXPECT_GT(calls.news, 0) << describe(calls);
    EXPECT_GT(calls.deletes, 0) << describe(calls);
  }
  EXPECT_EQ(controller.testOnlyPresets().mode(), "record");
}

// JsonCpp copies string values with malloc, not operator new.
TEST(HeapCounter, SeesMallocFromSharedLibraries) {
  if (allocatorReplacedByChecker()) GTEST_SKIP() << "heap calls go to the memory checker";
  if (!countsMalloc()) GTEST_SKIP() << "malloc is not counted in this build";
  const HeapCalls calls = heapCallsDuring([] {
    Json::Value text("a string value long enough to need a block of its own");
    Json::Value copy = text;
  });
  EXPECT_EQ(calls.news, 0) << describe(calls);
  EXPECT_GE(calls.mallocs, 2) << describe(calls);
  EXPECT_GE(calls.frees, 2) << describe(calls);
}

}  // namespace

}  // namespace tovrin
