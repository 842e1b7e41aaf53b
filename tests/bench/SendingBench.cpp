// Sending one preset command: StyledWriter text with its newlines and tabs
// deleted, stamped with the token. Measured as the wire form alone (wireForm), as
// sendMessage with the log off and no socket (stamping, encoding and one failing
// send call), and as the program runs, logging to /dev/null and writing to a
// camera that drains the line. The floor is StyledWriter alone on the same
// stamped command.

#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <cstdlib>

#include "app/ModeController.h"
#include "link/WireForm.h"
#include "tests/bench/BenchSupport.h"
#include "tests/bench/CameraTraffic.h"
#include "tests/support/LoopbackPair.h"
#include "util/JsonSupport.h"

namespace tovrin {

namespace {

constexpr int kToken = 5;

void BM_StyledWriterPresetCommand(benchmark::State& state) {
  Json::Value stamped = presetCommand();
  stamped["token"] = kToken;
  for (auto _ : state) {
    std::string text = styledForm(stamped);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StyledWriterPresetCommand);

void BM_WireFormPresetCommand(benchmark::State& state) {
  Json::Value stamped = presetCommand();
  stamped["token"] = kToken;
  for (auto _ : state) {
    std::string text = wireForm(stamped);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WireFormPresetCommand);

void BM_SendMessageEncodeOnly(benchmark::State& state) {
  LogOff logOff;
  ModeController controller;
  controller.testOnlyCamera().useToken(kToken);
  controller.testOnlyCamera().testOnlyDetach();
  const Json::Value command = presetCommand();
  for (auto _ : state) controller.testOnlyCamera().send(command);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessageEncodeOnly);

// What the failing send costs in the case above, to take it out again.
void BM_FailedSendCall(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(send(-1, "x", 1, MSG_NOSIGNAL));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FailedSendCall);

void BM_SendMessageToCamera(benchmark::State& state) {
  LoopbackPair line;
  if (!line.connected()) std::abort();
  {
    Drain camera(line.cameraEnd);
    LogToDevNull log;
    ModeController controller;
    controller.testOnlyCamera().useToken(kToken);
    controller.testOnlyCamera().attach(line.programEnd);
    const Json::Value command = presetCommand();
    for (auto _ : state) controller.testOnlyCamera().send(command);
    controller.testOnlyCamera().testOnlyDetach();
    shutdown(line.programEnd, SHUT_WR);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessageToCamera);

}  // namespace

}  // namespace tovrin
