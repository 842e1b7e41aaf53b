#include <cstdio>
#include <cstdlib>

#include "app/ModeController.h"
#include "tests/bench/BenchSupport.h"
#include "tests/bench/Timing.h"
#include "tests/support/FileGpio.h"
#include "tests/support/LoopbackPair.h"

namespace {

// Collects the lateness of each edge of `channel` after its first.
void edgesOf(const LedChannel& channel, const std::vector<TimedPinWrite>& writes,
             const ClockReading& start, LedEdgeTimes& times) {
  uint32_t step = 0;
  for (const TimedPinWrite& write : writes) {
    if (write.pin != channel.pin) continue;
    const char shown = channel.pattern[step % channel.pattern.size()];
    const uint8_t level = shown == '1' ? channel.onLevel : channel.onLevel ^ 1;
    if (write.level != level) ++times.wrongLevels;
    if (step > 0) {
      const double dueMs = static_cast<double>(channel.startMs + step * channel.intervalMs);
      times.latenessMs.push_back(millisecondsFrom(start, write.at) - dueMs);
    }
    ++step;
  }
}

}  // namespace

LedEdgeTimes measureLedEdges(int durationMs) {
  LoopbackPair line;
  if (!line.connected()) std::exit(1);
  ScratchGpioFile gpio;
  setGpioFile(gpio.path());
  std::vector<TimedPinWrite> writes;
  writes.reserve(static_cast<std::size_t>(durationMs) * 4);
  LedEdgeTimes times;
  {
    LogOff logOff;
    ModeController controller;
    controller.camera.attach(line.programEnd);
    controller.camera.useToken(5);
    // Step lengths that are, and are not, whole ticks.
    controller.lights.channel(kBluePower).assign(7, "10");
    controller.lights.channel(kRedPower).assign(13, "10");
    controller.lights.channel(kShutter).assign(50, "10");
    controller.lights.channel(kWifi).assign(99, "10");
    stopRequested = 0;
    controller.startTime = readClock();
    logPinWrites(&writes);
    while (controller.elapsedMs() < static_cast<uint32_t>(durationMs) && stopRequested == 0) {
      controller.runPass();
    }
    logPinWrites(nullptr);
    for (const LedChannel* channel :
         {&controller.lights.channel(kBluePower), &controller.lights.channel(kRedPower),
          &controller.lights.channel(kShutter), &controller.lights.channel(kWifi)}) {
      edgesOf(*channel, writes, controller.startTime, times);
    }
    controller.camera.detach();
  }
  setGpioFile(nullptr);
  return times;
}
