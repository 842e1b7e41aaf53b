#include <cstdio>
#include <cstdlib>

#include "app/ModeController.h"
#include "tests/bench/BenchSupport.h"
#include "tests/bench/Timing.h"
#include "tests/support/FileGpio.h"
#include "tests/support/LoopbackPair.h"

namespace tovrin {

namespace {

// Collects the lateness of each edge of `channel`, whose pattern started at
// `startMs`, after its first.
void edgesOf(const LedChannel& channel, uint32_t startMs, const std::vector<TimedPinWrite>& writes,
             const ClockReading& start, LedEdgeTimes& times) {
  uint32_t step = 0;
  for (const TimedPinWrite& write : writes) {
    if (write.pin != channel.pin) continue;
    const char shown = channel.pattern[step % channel.pattern.size()];
    const uint8_t level = shown == '1' ? channel.onLevel : channel.onLevel ^ 1;
    if (write.level != level) ++times.wrongLevels;
    if (step > 0) {
      const double dueMs = static_cast<double>(startMs + step * channel.intervalMs);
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
    // Where each pattern started: a channel moves its start on by whole cycles
    // as it plays, so it is taken at the first pass that started it.
    uint32_t startedMs[kStatusLedCount] = {};
    while (controller.elapsedMs() < static_cast<uint32_t>(durationMs) && stopRequested == 0) {
      controller.runPass();
      for (int led = 0; led < kStatusLedCount; ++led) {
        if (startedMs[led] == 0) startedMs[led] = controller.lights.channel(led).startMs;
      }
    }
    logPinWrites(nullptr);
    for (int led = 0; led < kStatusLedCount; ++led) {
      edgesOf(controller.lights.channel(led), startedMs[led], writes, controller.startTime, times);
    }
    controller.camera.detach();
  }
  setGpioFile(nullptr);
  return times;
}

}  // namespace tovrin
