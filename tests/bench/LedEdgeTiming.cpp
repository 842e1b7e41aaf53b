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
    if (write.pin != channel.testOnlyPin()) continue;
    const std::string& pattern = channel.testOnlyPattern();
    const char shown = pattern[step % pattern.size()];
    const uint8_t onLevel = channel.testOnlyOnLevel();
    const uint8_t level = shown == '1' ? onLevel : onLevel ^ 1;
    if (write.level != level) ++times.wrongLevels;
    if (step > 0) {
      const double dueMs = static_cast<double>(startMs + step * channel.testOnlyIntervalMs());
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
    controller.testOnlyCamera().attach(line.programEnd);
    controller.testOnlyCamera().useToken(5);
    // Step lengths that are, and are not, whole ticks.
    controller.testOnlyLights().assign(kBluePower, 7, "10");
    controller.testOnlyLights().assign(kRedPower, 13, "10");
    controller.testOnlyLights().assign(kShutter, 50, "10");
    controller.testOnlyLights().assign(kWifi, 99, "10");
    stopRequested = 0;
    controller.testOnlySetStartTime(readClock());
    logPinWrites(&writes);
    // Where each pattern started: a channel moves its start on by whole cycles
    // as it plays, so it is taken at the first pass that started it.
    uint32_t startedMs[kStatusLedCount] = {};
    while (controller.elapsedMs() < static_cast<uint32_t>(durationMs) && stopRequested == 0) {
      controller.runPass();
      for (int led = 0; led < kStatusLedCount; ++led) {
        if (startedMs[led] == 0)
          startedMs[led] = controller.testOnlyLights().testOnlyChannel(led).testOnlyStartMs();
      }
    }
    logPinWrites(nullptr);
    for (int led = 0; led < kStatusLedCount; ++led) {
      edgesOf(controller.testOnlyLights().testOnlyChannel(led), startedMs[led], writes,
              controller.testOnlyStartTime(), times);
    }
    controller.testOnlyCamera().testOnlyDetach();
  }
  setGpioFile(nullptr);
  return times;
}

}  // namespace tovrin
