// The camera connection on its own, over a loopback line: when it asks for a
// token, and how it stamps what it sends.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <string>
#include <vector>

#include "link/CameraConnection.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackPair.h"

namespace {

const std::string kTokenRequest = R"({   "msg_id" : 257,   "token" : 0})";

// A connection attached to the program's end of a loopback line; the test reads
// the camera's end. The line closes its own ends.
class Attached {
 public:
  Attached() { connection.attach(line.programEnd); }
  ~Attached() { connection.detach(); }

  std::string wire() { return readUntilQuiet(line.cameraEnd, 20); }

  LoopbackPair line;
  CameraConnection connection;
};

// One step of token upkeep: a request at `ms`, or (ending) a session ended then.
struct UpkeepStep {
  uint32_t ms;
  bool endsSession;
  bool asks;
};

struct UpkeepCase {
  const char* what;
  std::vector<UpkeepStep> steps;
};

// clang-format off
const UpkeepCase kUpkeep[] = {
    {"the first request goes out; the next waits more than 5000 ms",
     {{40, false, true}, {41, false, false}, {5040, false, false}, {5041, false, true}}},
    {"a request at 0 counts like any other",
     {{0, false, true}, {0, false, false}, {5000, false, false}, {5001, false, true}}},
    {"the wait spans the clock's wrap",
     {{0xFFFFF000u, false, true}, {904, false, false}, {905, false, true}}},
    {"an ended session starts the wait afresh",
     {{100, false, true}, {20000, true, false}, {25000, false, false}, {25001, false, true}}},
    {"a session ended before any request still holds the next one back",
     {{300, true, false}, {5300, false, false}, {5301, false, true}}},
};
// clang-format on

TEST(CameraConnection, AsksForATokenAtMostOnceIn5000Ms) {
  for (const UpkeepCase& upkeep : kUpkeep) {
    SCOPED_TRACE(upkeep.what);
    Attached attached;
    ASSERT_TRUE(attached.line.connected());
    for (const UpkeepStep& step : upkeep.steps) {
      SCOPED_TRACE(step.ms);
      LogCapture capture;
      if (step.endsSession) {
        attached.connection.endSession(step.ms);
      } else {
        attached.connection.requestToken(step.ms);
      }
      capture.text();
      EXPECT_EQ(attached.wire(), step.asks ? kTokenRequest : "");
      EXPECT_TRUE(attached.connection.tokenRequestMade());
      if (step.asks || step.endsSession) {
        EXPECT_EQ(attached.connection.lastTokenRequestMs(), step.ms);
      }
    }
  }
}

struct StampCase {
  const char* what;
  int32_t token;
  const char* message;
  std::string wire;
};

// clang-format off
const StampCase kStamps[] = {
    {"the session's token is added", 7, R"({"msg_id":2,"type":"a"})",
     R"({   "msg_id" : 2,   "token" : 7,   "type" : "a"})"},
    {"a token the message names is kept", 7, R"({"msg_id":2,"token":3})",
     R"({   "msg_id" : 2,   "token" : 3})"},
    {"without a session nothing is added", -1, R"({"msg_id":2,"type":"a"})",
     R"({   "msg_id" : 2,   "type" : "a"})"},
};
// clang-format on

TEST(CameraConnection, SendsTheWireFormStampedWithTheSessionsToken) {
  for (const StampCase& stamp : kStamps) {
    SCOPED_TRACE(stamp.what);
    Attached attached;
    ASSERT_TRUE(attached.line.connected());
    attached.connection.useToken(stamp.token);
    Json::Value message;
    ASSERT_TRUE(Json::Reader().parse(stamp.message, message));
    LogCapture capture;
    attached.connection.send(message);
    EXPECT_EQ(capture.text(), "SENDING MESSAGE: " + stamp.wire + "\n");
    EXPECT_EQ(attached.wire(), stamp.wire);
  }
}

TEST(CameraConnection, EndingTheSessionForgetsTheToken) {
  CameraConnection connection;
  connection.useToken(9);
  EXPECT_TRUE(connection.hasToken());
  connection.endSession(1000);
  EXPECT_FALSE(connection.hasToken());
  EXPECT_EQ(connection.token(), -1);
}

}  // namespace
