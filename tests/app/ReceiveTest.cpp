// The receive pass over a real loopback connection: reading, framing into the
// queue, and closing when the camera goes away; and connecting when the system
// gives no socket.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/support/ConnectedController.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ParseOrFail.h"

namespace tovrin {

namespace {

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

class Receive : public testing::Test {
 protected:
  // Writes as the camera and waits until the controller's end has it to read.
  void cameraSends(const std::string& bytes) {
    writeAll(link.camera, bytes);
    ASSERT_TRUE(readableWithin(link.controller.testOnlyCamera().testOnlyLink(), 2000));
  }

  ConnectedController link;
  MessageQueue queue;
};

TEST_F(Receive, TwoMessagesInOneReadAreQueuedInOneCallInOrder) {
  ASSERT_TRUE(link.connected());
  cameraSends("{\"msg_id\":7,\"type\":\"switch_to_cap_mode\"}\n{\"msg_id\":1793}\n");

  EXPECT_TRUE(link.controller.testOnlyCamera().receive(queue, 1));

  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue.front(), parseOrFail(R"({"msg_id":7,"type":"switch_to_cap_mode"})"));
  queue.pop();
  EXPECT_EQ(queue.front(), parseOrFail(R"({"msg_id":1793})"));
  EXPECT_EQ(link.controller.testOnlyCamera().testOnlyFramer().pending(), "");
}

TEST_F(Receive, AMessageSplitOverTwoReadsIsQueuedWhenItsSecondPartArrives) {
  ASSERT_TRUE(link.connected());
  cameraSends(R"({"msg_id":257,"rv)");
  EXPECT_FALSE(link.controller.testOnlyCamera().receive(queue, 1));
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(link.controller.testOnlyCamera().testOnlyFramer().pending(), R"({"msg_id":257,"rv)");

  cameraSends(R"(al":0,"param":5})");
  EXPECT_TRUE(link.controller.testOnlyCamera().receive(queue, 1));
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.front(), parseOrFail(R"({"msg_id":257,"rval":0,"param":5})"));
  EXPECT_EQ(link.controller.testOnlyCamera().testOnlyFramer().pending(), "");
}

TEST_F(Receive, AtMostOneChunkIsReadPerPass) {
  ASSERT_TRUE(link.connected());
  cameraSends(R"({"a":")" + std::string(10000, 'q'));

  EXPECT_FALSE(link.controller.testOnlyCamera().receive(queue, 1));
  EXPECT_EQ(link.controller.testOnlyCamera().testOnlyFramer().pending().size(), 4096u);
}

TEST_F(Receive, NothingToReadReturnsFalseAndKeepsTheConnection) {
  ASSERT_TRUE(link.connected());
  LogCapture capture;
  EXPECT_FALSE(link.controller.testOnlyCamera().receive(queue, 1));
  EXPECT_EQ(capture.text(), "");
  EXPECT_TRUE(queue.empty());
  EXPECT_GE(link.controller.testOnlyCamera().testOnlyLink(), 0);
  EXPECT_EQ(stopRequested, 0);
}

TEST_F(Receive, TheCameraClosingEndsTheConnectionAndTheSocketIsClosedOnce) {
  ASSERT_TRUE(link.connected());
  const int sock = link.controller.testOnlyCamera().testOnlyLink();
  link.hangUp();
  ASSERT_TRUE(readableWithin(sock, 2000));

  LogCapture capture;
  EXPECT_FALSE(link.controller.testOnlyCamera().receive(queue, 1));
  EXPECT_EQ(capture.text(),
            "No bytes available on readable socket, closing connection\ncloseConnection()\n");
  EXPECT_EQ(stopRequested, 1);
  EXPECT_EQ(link.controller.testOnlyCamera().testOnlyLink(), -1);
  EXPECT_FALSE(isOpen(sock));

  // The run loop closes the connection again after its last pass; that must not
  // close whatever now has the old descriptor number.
  const int reused = dup2(STDERR_FILENO, sock);
  ASSERT_EQ(reused, sock);
  LogCapture closingAgain;
  link.controller.testOnlyCamera().close();
  EXPECT_EQ(closingAgain.text(), "closeConnection()\n");
  EXPECT_TRUE(isOpen(reused));
  close(reused);
}

TEST_F(Receive, ASocketThatSelectRefusesIsASocketError) {
  close(link.controller.testOnlyCamera().testOnlyLink());
  // Capturing opens a file; the stale number is taken after, so nothing reuses it.
  LogCapture capture;
  const int stale = socket(AF_INET, SOCK_STREAM, 0);
  close(stale);
  link.controller.testOnlyCamera().attach(stale);
  EXPECT_FALSE(link.controller.testOnlyCamera().receive(queue, 1));
  EXPECT_EQ(capture.text(), "SOCKET ERROR\ncloseConnection()\n");
  EXPECT_EQ(stopRequested, 1);
  EXPECT_EQ(link.controller.testOnlyCamera().testOnlyLink(), -1);
}

TEST(CloseConnection, WithNoSocketPrintsItsLineAndRaisesTheStopFlag) {
  stopRequested = 0;
  ModeController controller;
  LogCapture capture;
  controller.testOnlyCamera().close();
  EXPECT_EQ(capture.text(), "closeConnection()\n");
  EXPECT_EQ(stopRequested, 1);
  EXPECT_EQ(controller.testOnlyCamera().testOnlyLink(), -1);
  stopRequested = 0;
}

TEST(ConnectToCamera, WithoutASocketLogsBothLinesAndFails) {
  stopRequested = 0;
  ModeController controller;
  LogCapture capture;
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Every descriptor number below the limit taken, so that socket() fails.
  const int lowestFree = dup(STDIN_FILENO);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit full = saved;
  full.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &full), 0);
  const bool connected = controller.testOnlyCamera().connect();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

  EXPECT_FALSE(connected);
  EXPECT_EQ(capture.text(),
            "ERROR creating socket\nERROR connecting\nCould not connect: Too many open files\n");
  EXPECT_EQ(controller.testOnlyCamera().testOnlyLink(), -1);
  EXPECT_EQ(stopRequested, 0);
}

}  // namespace

}  // namespace tovrin
