// One client's connection as the simulator holds it, on a real loopback socket:
// what it reads as frames, how it sees the client go, and how it ends one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/LoopbackPair.h"
#include "tools/sim/ClientConnection.h"

namespace tovrin::sim {
namespace {

// The client's end, and the camera's taken over by a ClientConnection as the
// simulator's listener hands it: non-blocking.
struct Connected {
  Connected() {
    if (!connectLoopback(client, cameraEnd)) return;
    fcntl(cameraEnd, F_SETFL, fcntl(cameraEnd, F_GETFL) | O_NONBLOCK);
    camera = ClientConnection(cameraEnd);
  }
  ~Connected() {
    if (client >= 0) close(client);
  }
  int client = -1;
  int cameraEnd = -1;
  ClientConnection camera;
};

std::vector<std::string> texts(const std::vector<Frame>& frames) {
  std::vector<std::string> out;
  for (const Frame& frame : frames)
    out.push_back((frame.isObject ? "object " : "garbage ") + frame.text);
  return out;
}

// Reads until `count` frames or the end came, for at most a second.
ClientConnection::Read receiveFrames(ClientConnection& connection, std::vector<Frame>& frames,
                                     std::size_t count) {
  ClientConnection::Read read = ClientConnection::Read::Nothing;
  for (int i = 0; i < 100 && frames.size() < count; ++i) {
    if (!readableWithin(connection.fd(), 10)) continue;
    read = connection.receive(frames);
    if (read == ClientConnection::Read::Closed) break;
  }
  return read;
}

TEST(ClientConnection, AnObjectSplitAcrossWritesIsOneFrameAndTheClientsCloseIsSeen) {
  Connected connected;
  ASSERT_TRUE(connected.camera.open());
  std::vector<Frame> frames;
  ASSERT_TRUE(writeAll(connected.client, R"({"msg_id":257,)"));
  EXPECT_EQ(receiveFrames(connected.camera, frames, 1), ClientConnection::Read::Frames);
  EXPECT_TRUE(frames.empty());
  ASSERT_TRUE(writeAll(connected.client, R"("token":0}{"msg_id":1})"));
  receiveFrames(connected.camera, frames, 2);
  EXPECT_EQ(texts(frames), (std::vector<std::string>{R"(object {"msg_id":257,"token":0})",
                                                     R"(object {"msg_id":1})"}));
  frames.clear();
  ASSERT_TRUE(writeAll(connected.client, R"({"msg_id")"));
  shutdown(connected.client, SHUT_WR);
  EXPECT_EQ(receiveFrames(connected.camera, frames, 99), ClientConnection::Read::Closed);
  connected.camera.finish(frames);
  EXPECT_EQ(texts(frames), (std::vector<std::string>{R"(garbage {"msg_id")"}));
}

// Ending the connection, the camera still reads what the client sent last, then
// closes normally or with a reset.
TEST(ClientConnection, EndingReadsWhatWasLeftThenClosesOrResets) {
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "close");
    Connected connected;
    ASSERT_TRUE(connected.camera.open());
    connected.camera.send(R"({"rval":0,"msg_id":257})");
    ASSERT_TRUE(writeAll(connected.client, R"({"msg_id":258}{"msg_id":)"));
    ASSERT_TRUE(readableWithin(connected.cameraEnd, 1000));
    std::vector<Frame> frames;
    connected.camera.drainAndClose(reset, frames);
    EXPECT_FALSE(connected.camera.open());
    EXPECT_EQ(texts(frames),
              (std::vector<std::string>{R"(object {"msg_id":258})", R"(garbage {"msg_id":)"}));
    // What was sent before the end arrives; then the end itself.
    std::string received;
    char buffer[256];
    ssize_t count = 0;
    while ((count = recv(connected.client, buffer, sizeof buffer, 0)) > 0) {
      received.append(buffer, static_cast<std::size_t>(count));
    }
    if (reset) {
      EXPECT_EQ(count, -1);
      EXPECT_EQ(errno, ECONNRESET);
    } else {
      EXPECT_EQ(count, 0);
      EXPECT_EQ(received, R"({"rval":0,"msg_id":257})");
    }
  }
}

}  // namespace
}  // namespace tovrin::sim
