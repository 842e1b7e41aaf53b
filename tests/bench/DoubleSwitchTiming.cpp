#include <json/value.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "app/ModeController.h"
#include "tests/bench/BenchSupport.h"
#include "tests/bench/Timing.h"
#include "tests/support/FileGpio.h"
#include "tests/support/Files.h"
#include "tests/support/LoopbackPair.h"
#include "util/JsonSupport.h"

namespace tovrin {

namespace {

const std::string kToCapture = "{\"msg_id\":7,\"type\":\"switch_to_cap_mode\"}";
const std::string kToRecord = "{\"msg_id\":7,\"type\":\"switch_to_rec_mode\"}";

void sendText(int fd, const std::string& text) {
  if (!writeAll(fd, text.data(), text.size())) {
    std::fprintf(stderr, "camera: the line to the program broke\n");
    std::exit(1);
  }
}

// Reads until `messages` sent commands have arrived (each flat, so one '}' each);
// false when they do not within 1 s. `last` gets when the last of them came.
bool receiveCommands(int fd, unsigned messages, ClockReading& last) {
  unsigned seen = 0;
  char chunk[4096];
  while (seen < messages) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 1000) != 1) return false;
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    last = readClock();
    seen += static_cast<unsigned>(std::count(chunk, chunk + n, '}'));
  }
  return true;
}

}  // namespace

DoubleSwitchTimes measureDoubleSwitches(int trials) {
  const std::string configText = contentOf(TOVRIN_SAMPLE_CONFIG);
  Json::Value config;
  if (!parseJson(configText.data(), configText.data() + configText.size(), config)) {
    std::fprintf(stderr, "cannot read %s\n", TOVRIN_SAMPLE_CONFIG);
    std::exit(1);
  }
  const Json::Value& recordPresets = config["record"]["modes"];

  LoopbackPair line;
  if (!line.connected()) std::exit(1);
  // The camera's own writes go out at once, so that what is timed is the program.
  // The program's end is set up as connectToCamera sets up its socket.
  const int noDelay = 1;
  setsockopt(line.cameraEnd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  setsockopt(line.programEnd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  ScratchGpioFile gpio;
  setGpioFile(gpio.path());
  DoubleSwitchTimes times;
  {
    LogToDevNull log;
    ModeController controller;
    controller.testOnlyPresets().testOnlyUseConfig(config);
    controller.testOnlyCamera().attach(line.programEnd);
    controller.testOnlyCamera().useToken(5);
    stopRequested = 0;
    controller.testOnlySetStartTime(readClock());

    std::atomic<bool> done(false);
    std::thread camera([&] {
      std::mt19937 random(7878);
      std::uniform_int_distribution<int> pauseUs(5000, 20000);
      std::uniform_int_distribution<int> secondSwitchUs(20000, 60000);
      for (int trial = 0; trial < trials; ++trial) {
        usleep(static_cast<useconds_t>(pauseUs(random)));
        sendText(line.cameraEnd, kToCapture);
        usleep(static_cast<useconds_t>(secondSwitchUs(random)));
        // Each double switch steps the record presets on by one, from the first.
        const unsigned commands = recordPresets[trial % recordPresets.size()]["messages"].size();
        const ClockReading sent = readClock();
        sendText(line.cameraEnd, kToRecord);
        ClockReading last;
        if (receiveCommands(line.cameraEnd, commands, last)) {
          (commands == 1 ? times.oneCommandMs : times.severalCommandsMs)
              .push_back(millisecondsFrom(sent, last));
        } else {
          ++times.missing;
        }
      }
      done = true;
    });
    while (!done && stopRequested == 0) controller.runPass();
    camera.join();
    if (stopRequested != 0) std::fprintf(stderr, "the program closed the line\n");
    controller.testOnlyCamera().testOnlyDetach();
  }
  setGpioFile(nullptr);
  return times;
}

}  // namespace tovrin
