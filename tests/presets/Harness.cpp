/*
 * Helpers that turn text, time and socket traffic into things a test can compare. Configurations
 * are parsed from strings, captured output is cut into lines, and the fake clock is stepped along
 * with the controller's LED tick. For messages, LoopbackLine makes its reading end non-blocking
 * when it is built, which is what lets takeMessages() drain the socket and return. Trouble in
 * parsing or connecting is recorded as a failure of the running test.
 */
#include "tests/presets/Harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "util/JsonSupport.h"
#include "app/ModeController.h"
#include "tests/support/Fakes.h"
#include "tests/support/LoopbackPair.h"

// The casts print numbers even if the fields are character-sized.
void PrintTo(const PinWrite& write, std::ostream* out) {
  *out << "pin " << int(write.pin) << " level " << int(write.level) << " at " << write.atMs
       << " ms";
}

Json::Value configFrom(const std::string& text) {
  Json::Value config;
  EXPECT_TRUE(parseJson(text.data(), text.data() + text.size(), config)) << text;
  return config;
}

// A final line break adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> linesWithoutSends(const std::string& text) {
  std::vector<std::string> kept;
  for (const std::string& line : linesOf(text)) {
    // rfind() from position 0 can match only at the start, so a line that merely mentions the
    // words is kept.
    if (line.rfind("SENDING MESSAGE: ", 0) != 0) kept.push_back(line);
  }
  return kept;
}

void tickLedsEachMs(ModeController& controller, uint32_t fromMs, uint32_t toMs) {
  for (uint32_t ms = fromMs; ms <= toMs; ++ms) {
    // The clock is set first, so the tick sees the millisecond it stands for.
    setFakeElapsedMs(ms);
    controller.updateLeds();
  }
}

LoopbackLine::LoopbackLine() {
  if (!pair_.connected()) {
    ADD_FAILURE() << "cannot connect on loopback: " << std::strerror(errno);
    return;
  }
  // The flags already set are read and kept. Without O_NONBLOCK the last recv() in takeMessages()
  // would wait for more instead of ending the loop.
  fcntl(pair_.cameraEnd, F_SETFL, fcntl(pair_.cameraEnd, F_GETFL) | O_NONBLOCK);
}

std::vector<Json::Value> LoopbackLine::takeMessages() {
  // Sends on loopback have reached the other end's buffer when send() returns.
  std::string text;
  char chunk[4096];
  ssize_t n;
  while ((n = recv(pair_.cameraEnd, chunk, sizeof chunk, 0)) > 0) text.append(chunk, n);

  // The program sends bare objects back to back; cut at each outermost '}'.
  std::vector<Json::Value> messages;
  // Nesting of braces outside strings: {"a":{}}{"b":1} goes 1, 2, 1, 0 and then 1, 0, so it is cut
  // into two messages.
  int depth = 0;
  bool inString = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so that \" doesn't end the string and let a brace in the
        // text count.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{') {
      if (depth++ == 0) start = i;
    } else if (c == '}' && --depth == 0) {
      Json::Value message;
      EXPECT_TRUE(parseJson(text.data() + start, text.data() + i + 1, message))
          << text.substr(start, i + 1 - start);
      messages.push_back(message);
    }
  }
  // The bytes have already been taken off the socket, so the rest of a cut message couldn't be
  // joined to it by a later call.
  EXPECT_EQ(depth, 0) << "a message was cut short: " << text;
  return messages;
}
