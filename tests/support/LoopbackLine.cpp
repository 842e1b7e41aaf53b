#include "tests/support/LoopbackLine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "tools/sim/camera/StreamFramer.h"
#include "util/JsonSupport.h"

namespace tovrin {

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

  // The program sends bare objects back to back: cut them as the simulator does,
  // with no size limit of its own, and flag an object still open at the end.
  tovrin::sim::StreamFramer framer(text.size() + 1);
  std::vector<tovrin::sim::Frame> frames;
  framer.feed(text.data(), text.size(), frames);
  framer.finish(frames);
  std::vector<Json::Value> messages;
  for (const tovrin::sim::Frame& frame : frames) {
    if (!frame.isObject) {
      EXPECT_NE(frame.text[0], '{') << "a message was cut short: " << text;
      continue;
    }
    Json::Value message;
    EXPECT_TRUE(parseJson(frame.text.data(), frame.text.data() + frame.text.size(), message))
        << frame.text;
    messages.push_back(message);
  }
  return messages;
}

}  // namespace tovrin
