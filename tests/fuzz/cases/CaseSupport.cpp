#include "tests/fuzz/cases/CaseSupport.h"

#include <unistd.h>

#include <cstring>

#include "app/ModeController.h"
#include "util/JsonSupport.h"

// Applying a preset sleeps 100 us after every message it sends. A fuzz input can
// hold presets with thousands of messages, so the cases run with sleeps skipped;
// this definition takes the place of the C library's.
extern "C" int usleep(useconds_t) { return 0; }

namespace tovrin {

const char kSmallConfig[] = R"({
  "capture": { "modes": [
    { "name": "photo", "leds": [ { "id": "wifi", "pattern": "10", "interval": 5 } ],
      "messages": [ { "msg_id": 2, "type": "photo_size", "param": "12M" } ] },
    { "leds": [ { "id": "shutter", "pattern": "1x0", "interval": 10 } ] } ] },
  "record": { "modes": [
    { "name": "video", "leds": [ { "id": "redpower", "pattern": "1", "interval": 1000 } ],
      "messages": [ { "msg_id": 2, "type": "video_resolution", "param": "1080p" } ] } ] }
})";

void startWithSmallConfig(ModeController& controller) {
  Json::Value config;
  parseJson(kSmallConfig, kSmallConfig + std::strlen(kSmallConfig), config);
  controller.testOnlyPresets().testOnlyUseConfig(config);
  controller.testOnlyCamera().useToken(5);
}

}  // namespace tovrin
