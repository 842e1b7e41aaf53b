#include "tests/support/LoopbackLine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "util/JsonSupport.h"

LoopbackLine::LoopbackLine() {
  if (!pair_.connected()) {
    ADD_FAILURE() << "cannot connect on loopback: " << std::strerror(errno);
    return;
  }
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
  int depth = 0;
  bool inString = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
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
  EXPECT_EQ(depth, 0) << "a message was cut short: " << text;
  return messages;
}
