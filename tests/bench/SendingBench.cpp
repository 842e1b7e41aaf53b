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
#include "tests/bench/BenchSupport.h"
#include "tests/bench/CameraTraffic.h"
#include "tests/support/LoopbackPair.h"
#include "util/JsonSupport.h"
#include "util/WireForm.h"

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

// One preset message of 1 MiB as a switch sends it, logging to /dev/null, to a
// camera that drains the line: laid out at the switch (argument 0, no form from
// the load) or from the form the load built (1). The call ends once the first
// bytes are handed to the link, so its real time bounds the time to the first
// byte; what the link did not take goes out, untimed, before the next.
void BM_LongPresetMessage(benchmark::State& state) {
  LoopbackPair line;
  if (!line.connected()) std::abort();
  Json::Value message = presetCommand();
  message["param"] = std::string(1 << 20, 'x');
  const StampableWireForm form = stampableWireForm(message);
  const StampableWireForm* built = state.range(0) == 1 ? &form : nullptr;
  {
    Drain camera(line.cameraEnd);
    LogToDevNull log;
    ModeController controller;
    CameraConnection& connection = controller.testOnlyCamera();
    connection.useToken(kToken);
    connection.attach(line.programEnd);
    for (auto _ : state) {
      connection.sendPresetMessage(message, built);
      state.PauseTiming();
      while (connection.waitingBytes() > 0) connection.sendWaiting();
      state.ResumeTiming();
    }
    connection.testOnlyDetach();
    shutdown(line.programEnd, SHUT_WR);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(message["param"].asString().size()));
}
BENCHMARK(BM_LongPresetMessage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace tovrin
