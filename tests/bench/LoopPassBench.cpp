// A second of the run loop on a controller connected to an idle camera, holding
// a token: with no LED pattern, with four patterns at the sample configuration's
// pace, and with four patterns that change step on every 5 ms tick. A pass sleeps
// until something is due, so the loop's CPU time in that second and its passes
// (each a wake-up) are what the battery pays. With nothing due the wait has no
// limit: in the idle second the camera sends one notification at its end, the
// one thing that wakes the loop.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/ModeController.h"
#include "tests/bench/BenchSupport.h"
#include "tests/support/FileGpio.h"
#include "tests/support/LoopbackPair.h"

namespace tovrin {

namespace {

enum class Leds { None, SamplePace, EveryTick };

void runPasses(benchmark::State& state, Leds leds) {
  LoopbackPair line;
  if (!line.connected()) std::abort();
  ScratchGpioFile gpio;
  setGpioFile(gpio.path());
  {
    LogOff logOff;
    ModeController controller;
    controller.testOnlyCamera().attach(line.programEnd);
    controller.testOnlyCamera().useToken(5);
    if (leds == Leds::SamplePace) {
      controller.testOnlyLights().assign(kBluePower, 500, "10");
      controller.testOnlyLights().assign(kRedPower, 300, "1110");
      controller.testOnlyLights().assign(kShutter, 250, "1100");
      controller.testOnlyLights().assign(kWifi, 250, "1000");
    } else if (leds == Leds::EveryTick) {
      controller.testOnlyLights().assign(kBluePower, 5, "10");
      controller.testOnlyLights().assign(kRedPower, 5, "10");
      controller.testOnlyLights().assign(kShutter, 5, "10");
      controller.testOnlyLights().assign(kWifi, 5, "10");
    }
    stopRequested = 0;
    controller.testOnlySetStartTime(readClock());
    double passes = 0;
    for (auto _ : state) {
      const ClockReading start = readClock();
      std::thread camera;
      if (leds == Leds::None) {
        // Past the second by a margin, so that the pass it wakes is the last.
        camera = std::thread([&line] {
          std::this_thread::sleep_for(std::chrono::milliseconds(1005));
          static const char kNotification[] = R"({"msg_id":7,"type":"battery","param":1})";
          if (write(line.cameraEnd, kNotification, sizeof kNotification - 1) < 0) std::abort();
        });
      }
      while (millisecondsBetween(start, readClock()) < 1000) {
        controller.runPass();
        ++passes;
      }
      if (camera.joinable()) camera.join();
    }
    state.counters["wake_ups_per_second"] =
        benchmark::Counter(passes, benchmark::Counter::kAvgIterations);
    if (stopRequested != 0) std::abort();  // the line must stay up throughout
    controller.testOnlyCamera().testOnlyDetach();
  }
  setGpioFile(nullptr);
}

void BM_PassIdle(benchmark::State& state) { runPasses(state, Leds::None); }
void BM_PassFourLeds(benchmark::State& state) { runPasses(state, Leds::SamplePace); }
void BM_PassFourLedsEveryTick(benchmark::State& state) { runPasses(state, Leds::EveryTick); }

// Each iteration is a second of the loop.
BENCHMARK(BM_PassIdle)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassFourLeds)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassFourLedsEveryTick)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace tovrin
