#include "tests/support/BusyConfigs.h"

namespace tovrin {

std::string floodConfig(int count, int size) {
  std::string messages;
  for (int i = 0; i < count; ++i) {
    // The comma goes before each message but the first, since JSON allows none after the last.
    if (i > 0) messages += ",\n";
    // The size counts the filler alone: floodConfig(2, 3) gives the params "0:xxx" and "1:xxx",
    // told apart by their index.
    messages += R"({ "msg_id": 2, "type": "flood", "param": ")" + std::to_string(i) + ":" +
                std::string(size, 'x') + "\" }";
  }
  return R"({ "record": { "modes": [ { "name": "flood", "messages": [
)" + messages +
         "\n] } ] } }\n";
}

std::string blinkingConfig() {
  return R"({
  "record": { "modes": [ { "name": "blink",
    "leds": [ { "id": "wifi", "pattern": "10", "interval": 20 },
              { "id": "bluepower", "pattern": "110", "interval": 15 } ],
    "messages": [ { "msg_id": 2, "type": "blink", "param": "on" } ] } ] }
}
)";
}

const char* const kFourLedsStepping100Ms =
    R"([ { "id": "bluepower", "pattern": "10", "interval": 100 },
         { "id": "redpower",  "pattern": "01", "interval": 100 },
         { "id": "shutter",   "pattern": "10", "interval": 100 },
         { "id": "wifi",      "pattern": "01", "interval": 100 } ])";

std::string stillPresetConfig(const std::string& leds) {
  return R"({ "record": { "modes": [ { "name": "still", "leds": )" + leds +
         R"(, "messages": [ { "msg_id": 2, "type": "still", "param": "x" } ] } ] } })";
}

}  // namespace tovrin
