// Every log line must be out of the process when the operation returns: the
// camera's log reader sees nothing that still sits in a stdio buffer.

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdio>
#include <functional>
#include <string>

#include "link/MessageFramer.h"
#include "tests/support/ConnectedController.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LogCapture.h"

namespace tovrin {

namespace {

// What `operation` wrote to descriptor 1 by the time it returned, read without
// flushing anything on its behalf. Whatever stdio still held back belongs to this
// test's output, not the next one's.
std::string writtenWithoutFlush(const std::function<void()>& operation) {
  LogCapture capture;
  operation();
  return capture.textWithoutFlush();
}

TEST(LogLines, AreFlushedAsTheyAreWritten) {
  ConnectedController link;
  ASSERT_TRUE(link.connected());
  setFakeElapsedMs(1);
  ModeController& controller = link.controller;

  Json::Value grant;
  grant["msg_id"] = 257;
  grant["param"] = 9;
  EXPECT_EQ(
      writtenWithoutFlush([&] { controller.handleMessage(grant); }),
      "handleMessage: {\n   \"msg_id\" : 257,\n   \"param\" : 9\n}\n\n"
      "TOKEN RESPONSE\n GOT A TOKEN!!! 9\n"
      "SENDING MESSAGE: {   \"msg_id\" : 1,   \"token\" : 9,   \"type\" : \"system_mode\"}\n");

  Json::Value refused;
  refused["msg_id"] = 257;
  refused["rval"] = 1;
  EXPECT_EQ(writtenWithoutFlush([&] { controller.handleMessage(refused); }),
            "handleMessage: {\n   \"msg_id\" : 257,\n   \"rval\" : 1\n}\n\nTOKEN RESPONSE\n");

  Json::Value disconnected;
  disconnected["msg_id"] = 1793;
  EXPECT_EQ(writtenWithoutFlush([&] { controller.handleMessage(disconnected); }),
            "handleMessage: {\n   \"msg_id\" : 1793\n}\n\nCLIENT DISCONNECTED\n"
            "Next token request in 5 s: the camera ended the session\n");

  Json::Value unknown;
  unknown["msg_id"] = 12;
  EXPECT_EQ(writtenWithoutFlush([&] { controller.handleMessage(unknown); }),
            "handleMessage: {\n   \"msg_id\" : 12\n}\n\nMSG 12 not handled\n");

  MessageFramer framer;
  MessageQueue queue;
  EXPECT_EQ(writtenWithoutFlush([&] { framer.receive("junk{}", 6, queue); }),
            "Dropped 4 bytes of unreadable data from the camera\n");

  link.hangUp();
  ASSERT_TRUE(readableWithin(controller.testOnlyCamera().testOnlyLink(), 2000));
  EXPECT_EQ(writtenWithoutFlush([&] { controller.testOnlyCamera().receive(queue, 1); }),
            "No bytes available on readable socket, closing connection\ncloseConnection()\n");
}

}  // namespace

}  // namespace tovrin
