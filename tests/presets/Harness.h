#pragma once

#include <json/value.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/Fakes.h"
#include "tests/support/LoopbackPair.h"

class ModeController;

// Lets test failures show pin writes as "pin 54 level 1 at 1000 ms".
void PrintTo(const PinWrite& write, std::ostream* out);

// Parses a configuration the way the program loads one; a text that does not load
// fails the calling test.
Json::Value configFrom(const std::string& text);

// The lines of `text`, without their end-of-line characters.
std::vector<std::string> linesOf(const std::string& text);

// The same lines less those that echo a sent message, for tests that check what
// was sent on the socket instead.
std::vector<std::string> linesWithoutSends(const std::string& text);

// Runs the controller's LED tick once for every millisecond from `fromMs` to
// `toMs`, both included, as a run loop turning about once a millisecond would.
void tickLedsEachMs(ModeController& controller, uint32_t fromMs, uint32_t toMs);

// A connected TCP pair on loopback, standing in for the camera's command service:
// the controller sends on programEnd(), the test reads what arrived at the other
// end.
class LoopbackLine {
 public:
  LoopbackLine();

  int programEnd() const { return pair_.programEnd; }

  // Everything that arrived since the last call, cut into its JSON objects.
  std::vector<Json::Value> takeMessages();

 private:
  LoopbackPair pair_;
};
