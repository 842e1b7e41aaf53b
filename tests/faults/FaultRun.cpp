/*
 * Supplies the expected endings of a run's log and the record presets that keep the program
 * sending or blinking while a fault strikes.
 */
#include "tests/faults/FaultRun.h"

#include "tests/support/LogLines.h"

const char* const kPeerClosedLine = "No bytes available on readable socket, closing connection";

const std::vector<std::string>& closedByCameraTail() {
  static const std::vector<std::string> tail = {kPeerClosedLine, "closeConnection()",
                                                "closeConnection()"};
  return tail;
}

::testing::AssertionResult endedByStopSignal(const std::vector<std::string>& lines) {
  if (lines.empty() || lines.back() != "closeConnection()") {
    return ::testing::AssertionFailure() << "the log does not end with closeConnection()";
  }
  const int closes = countOf(lines, "closeConnection()");
  // Either line means the pass closed the connection itself, making the final close the second: a
  // log with "SOCKET ERROR" needs two, one with neither line exactly one.
  const bool closedInPass = countOf(lines, "SOCKET ERROR") + countOf(lines, kPeerClosedLine) > 0;
  const int expected = closedInPass ? 2 : 1;
  if (closes != expected) {
    return ::testing::AssertionFailure()
           << "closeConnection() printed " << closes << " times, expected " << expected;
  }
  return ::testing::AssertionSuccess();
}

std::string floodConfig(int count, int size) {
  std::string messages;
  for (int i = 0; i < count; ++i) {
    if (i > 0) messages += ",\n";
    // The index tells messages apart: floodConfig(2, 10) ends with "1:xxxxxxxxxx", so a test that
    // sees that text knows the last message arrived.
    messages += R"({ "msg_id": 2, "type": "flood", "param": ")" + std::to_string(i) + ":" +
                std::string(size, 'x') + "\" }";
  }
  return R"({ "record": { "modes": [ { "name": "flood", "messages": [
)" + messages +
         "\n] } ] } }\n";
}

// Holds a single message, so the number of "blink" messages received is the number of times the
// preset was applied.
std::string blinkingConfig() {
  return R"({
  "record": { "modes": [ { "name": "blink",
    "leds": [ { "id": "wifi", "pattern": "10", "interval": 20 },
              { "id": "bluepower", "pattern": "110", "interval": 15 } ],
    "messages": [ { "msg_id": 2, "type": "blink", "param": "on" } ] } ] }
}
)";
}
