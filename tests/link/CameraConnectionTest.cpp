// The camera connection on its own, over a loopback line: when it asks for a
// token, how it stamps what it sends, and what waits for a camera that does not
// read.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <vector>

#include "link/CameraConnection.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackPair.h"

namespace tovrin {

namespace {

// Compared byte for byte with what arrives, so the runs of three spaces are part of the expected
// form.
const std::string kTokenRequest = R"({   "msg_id" : 257,   "token" : 0})";

// A connection attached to the program's end of a loopback line; the test reads
// the camera's end. The line closes its own ends. Its buffers hold some hundreds
// of KiB, where the system's could take megabytes at once: a message of a MiB or
// two waits.
class Attached {
 public:
  Attached() {
    const int small = 64 * 1024;
    setsockopt(line.programEnd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(line.cameraEnd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    connection.attach(line.programEnd);
  }
  ~Attached() { connection.testOnlyDetach(); }

  // Reading takes the bytes off the line, so each call returns only what came since the last one,
  // and "" when nothing did.
  std::string wire() { return readUntilQuiet(line.cameraEnd, 20); }

  LoopbackPair line;
  CameraConnection connection;
};

// One step of token upkeep: a request at `ms`, or (ending) a session ended then.
struct UpkeepStep {
  uint32_t ms;
  bool endsSession;
  // Whether this step must put a token request on the wire.
  bool asks;
};

// The steps of a row share one connection, as each depends on the time left by those before. In
// the wrap row the first request is 4096 ms before the wrap, so 904 is 5000 ms later and still
// quiet, while 905 is 5001 ms later and asks.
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
        attached.connection.endSession(step.ms, SessionSetback::Ended);
      } else {
        attached.connection.requestToken(step.ms);
      }
      capture.text();
      EXPECT_EQ(attached.wire(), step.asks ? kTokenRequest : "");
      EXPECT_TRUE(attached.connection.testOnlyTokenRequestMade());
      if (step.asks || step.endsSession) {
        EXPECT_EQ(attached.connection.testOnlyLastTokenRequestMs(), step.ms);
      }
    }
  }
}

// One event of the back-off: a token request that must go out ("ask") or must
// not ("quiet"), a grant, or a setback, with the wait in force after it.
struct BackoffStep {
  const char* event;  // ask, quiet, grant, ended, refused, invalid
  uint32_t ms;
  uint32_t waitMs;  // the wait in force afterwards
};

// A request goes out only when more than the wait has passed since the last request or setback:
// refused at 5020 with a wait of 10000, it is quiet at 15020 and asks at 15021. The first setback
// leaves the wait at 5000 and later ones double it, but 80000 goes to the cap of 120000, not to
// 160000.
struct BackoffCase {
  const char* what;
  std::vector<BackoffStep> steps;
};

// clang-format off
const BackoffCase kBackoff[] = {
    {"each refusal doubles the wait from 5 s up to 2 min",
     {{"ask", 0, 5000}, {"refused", 10, 5000}, {"quiet", 5010, 5000}, {"ask", 5011, 5000},
      {"refused", 5020, 10000}, {"quiet", 15020, 10000}, {"ask", 15021, 10000},
      {"refused", 15030, 20000}, {"ask", 35031, 20000}, {"refused", 35040, 40000},
      {"ask", 75041, 40000}, {"refused", 75050, 80000}, {"quiet", 155050, 80000},
      {"ask", 155051, 80000}, {"refused", 155060, 120000}, {"ask", 275061, 120000},
      {"refused", 275070, 120000}, {"quiet", 395070, 120000}, {"ask", 395071, 120000}}},
    {"sessions ended by the camera count as setbacks too",
     {{"ask", 0, 5000}, {"grant", 10, 5000}, {"ended", 3000, 5000}, {"ask", 8001, 5000},
      {"grant", 8010, 5000}, {"ended", 9000, 10000}, {"quiet", 19000, 10000},
      {"ask", 19001, 10000}, {"refused", 19010, 20000}}},
    {"a session held for 2 min brings the wait back to 5 s",
     {{"ask", 0, 5000}, {"refused", 10, 5000}, {"ask", 5011, 5000}, {"refused", 5020, 10000},
      {"ask", 15021, 10000}, {"refused", 15030, 20000}, {"ask", 35031, 20000},
      {"grant", 35040, 20000}, {"ended", 155031, 5000}, {"ask", 160032, 5000},
      {"refused", 160040, 10000}}},
    {"a session a little shorter than 2 min does not",
     {{"ask", 0, 5000}, {"refused", 10, 5000}, {"ask", 5011, 5000}, {"refused", 5020, 10000},
      {"ask", 15021, 10000}, {"grant", 15030, 10000}, {"ended", 135020, 20000}}},
    {"a refused token keeps the wait in force",
     {{"ask", 0, 5000}, {"refused", 10, 5000}, {"ask", 5011, 5000}, {"refused", 5020, 10000},
      {"ask", 15021, 10000}, {"grant", 15030, 10000}, {"invalid", 16000, 10000},
      {"quiet", 26000, 10000}, {"ask", 26001, 10000}}},
    {"requests without an answer stay 5 s apart",
     {{"ask", 0, 5000}, {"quiet", 5000, 5000}, {"ask", 5001, 5000}, {"ask", 10002, 5000}}},
    {"the doubling spans the clock's wrap",
     {{"ask", 0xFFFFF000u, 5000}, {"refused", 0xFFFFF00Au, 5000}, {"ask", 1035, 5000},
      {"refused", 1040, 10000}, {"quiet", 11040, 10000}, {"ask", 11041, 10000}}},
};
// clang-format on

const char* reasonFor(const std::string& event) {
  // Meant for setbacks only: any event other than these two gets the text for a refused token.
  if (event == "ended") return "the camera ended the session";
  if (event == "refused") return "the camera refused a session";
  return "the camera refused the token";
}

TEST(CameraConnection, BacksOffWhileAnotherClientWantsTheCamera) {
  for (const BackoffCase& backoff : kBackoff) {
    SCOPED_TRACE(backoff.what);
    Attached attached;
    ASSERT_TRUE(attached.line.connected());
    CameraConnection& connection = attached.connection;
    for (const BackoffStep& step : backoff.steps) {
      const std::string event = step.event;
      SCOPED_TRACE(event + " at " + std::to_string(step.ms));
      LogCapture capture;
      std::string logged;
      if (event == "ask" || event == "quiet") {
        connection.requestToken(step.ms);
        EXPECT_EQ(attached.wire(), event == "ask" ? kTokenRequest : "");
      } else if (event == "grant") {
        connection.useToken(7);
      } else {
        const SessionSetback why = event == "ended"     ? SessionSetback::Ended
                                   : event == "refused" ? SessionSetback::Refused
                                                        : SessionSetback::TokenInvalid;
        connection.endSession(step.ms, why);
        logged = "Next token request in " + std::to_string(step.waitMs / 1000) +
                 " s: " + reasonFor(event) + "\n";
        EXPECT_FALSE(connection.hasToken());
        EXPECT_EQ(connection.testOnlyLastTokenRequestMs(), step.ms);
      }
      const std::string log = capture.text();
      if (!logged.empty()) {
        EXPECT_EQ(log, logged);
      }
      EXPECT_EQ(connection.testOnlyTokenRetryWaitMs(), step.waitMs);
    }
  }
}

// A token of -1 stands for no session. JsonCpp keeps an object's members sorted by key, so an
// added token lands between "msg_id" and "type" in the wire form.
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
    // The newline belongs to the log alone: the wire form is sent without one.
    EXPECT_EQ(capture.text(), "SENDING MESSAGE: " + stamp.wire + "\n");
    EXPECT_EQ(attached.wire(), stamp.wire);
  }
}

TEST(CameraConnection, EndingTheSessionForgetsTheToken) {
  // No line is attached here: a token can be taken and a session ended without one.
  CameraConnection connection;
  connection.useToken(9);
  EXPECT_TRUE(connection.hasToken());
  connection.endSession(1000, SessionSetback::TokenInvalid);
  EXPECT_FALSE(connection.hasToken());
  EXPECT_EQ(connection.token(), -1);
}

// A message of about `size` bytes whose wire form tells it from the others by `n`.
Json::Value bulky(int n, std::size_t size) {
  Json::Value message(Json::objectValue);
  message["msg_id"] = 2;
  message["param"] = std::to_string(n) + ":" + std::string(size, 'x');
  return message;
}

// Gets the wire form by sending the message on a connection of its own and cutting the prefix and
// the final newline off the log line. The log has the whole text even when the line cannot take it
// all at once. The token is 7 because the callers' sessions use 7. Callers take the text of their
// own capture before calling this, as it logs a send too.
std::string wireOf(const Json::Value& message) {
  Json::Value stamped = message;
  stamped["token"] = 7;
  Attached attached;
  attached.connection.useToken(7);
  LogCapture capture;
  attached.connection.send(stamped);
  const std::string logged = capture.text();
  const std::string prefix = "SENDING MESSAGE: ";
  return logged.substr(prefix.size(), logged.size() - prefix.size() - 1);
}

// Plays a camera that reads again: takes what arrives while the connection hands
// over what waited, until nothing waits and nothing more comes.
std::string readEverything(Attached& attached) {
  std::string received;
  // A time limit, so that a connection that stops handing over bytes fails the caller's comparison
  // instead of hanging the test.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (attached.connection.waitingBytes() > 0 && std::chrono::steady_clock::now() < until) {
    // Sending and reading take turns on one thread: a full line accepts more only after the
    // camera's end has been read.
    attached.connection.sendWaiting();
    received += readUntilQuiet(attached.line.cameraEnd, 1);
  }
  // Nothing waits in the connection now, but its last bytes may still be on the line, hence one
  // more read with a longer quiet time.
  return received + readUntilQuiet(attached.line.cameraEnd, 50);
}

TEST(CameraConnection, WhatTheCameraDoesNotTakeAtOnceWaitsAndGoesOutInOrder) {
  Attached attached;
  ASSERT_TRUE(attached.line.connected());
  attached.connection.useToken(7);
  const Json::Value big = bulky(1, 2 * 1024 * 1024);
  const Json::Value small = bulky(2, 10);
  LogCapture capture;
  attached.connection.send(big);
  // The camera reads nothing yet: most of the message waits, and send returned.
  EXPECT_GT(attached.connection.waitingBytes(), 0u);
  attached.connection.send(small);
  const std::string log = capture.text();
  // Both were logged as they were handed over, the big one first.
  EXPECT_EQ(log.find("SENDING MESSAGE: {   \"msg_id\" : 2,   \"param\" : \"1:"), 0u);
  EXPECT_NE(log.find("\nSENDING MESSAGE: {   \"msg_id\" : 2,   \"param\" : \"2:"),
            std::string::npos);
  const std::string received = readEverything(attached);
  EXPECT_EQ(attached.connection.waitingBytes(), 0u);
  EXPECT_TRUE(received == wireOf(big) + wireOf(small))
      << received.size() << " bytes arrived, not the two messages whole and in order";
}

TEST(CameraConnection, PastTheBoundAMessageIsDroppedWholeAndSaidSo) {
  Attached attached;
  ASSERT_TRUE(attached.line.connected());
  attached.connection.useToken(7);
  const std::size_t size = 1024 * 1024;
  std::string expected;
  std::string dropLine;
  int sent = 0;
  const int tries = static_cast<int>(CameraConnection::kMostWaitingBytes / size) + 20;
  for (int n = 0; n < tries && dropLine.empty(); ++n) {
    const Json::Value message = bulky(n, size);
    LogCapture capture;
    attached.connection.send(message);
    const std::string log = capture.text();
    EXPECT_LE(attached.connection.waitingBytes(), CameraConnection::kMostWaitingBytes);
    const std::size_t drop = log.find("The camera is not reading");
    if (drop == std::string::npos) {
      expected += wireOf(message);
      ++sent;
    } else {
      dropLine = log.substr(drop);
      const std::string wire = wireOf(message);
      EXPECT_EQ(dropLine, "The camera is not reading: dropped this message of " +
                              std::to_string(wire.size()) + " bytes, " +
                              std::to_string(attached.connection.waitingBytes()) +
                              " bytes are still waiting to be sent\n");
    }
  }
  ASSERT_FALSE(dropLine.empty()) << "nothing was dropped after " << sent << " messages";
  // Once the camera reads again the next message goes out after the others.
  const Json::Value after = bulky(99, 10);
  LogCapture capture;
  attached.connection.send(after);
  capture.text();
  expected += wireOf(after);
  const std::string received = readEverything(attached);
  EXPECT_TRUE(received == expected) << received.size() << " bytes arrived of " << expected.size()
                                    << ": not the " << sent + 1 << " kept messages in order";
}

// A preset applied while the camera is behind replaces the one before: of that
// one's messages, the one partly on the wire is finished and those not started
// are dropped; the program's own requests stay, in order.
TEST(CameraConnection, AReplacedPresetsUnstartedMessagesAreDropped) {
  Attached attached;
  ASSERT_TRUE(attached.line.connected());
  attached.connection.useToken(7);
  const Json::Value started = bulky(1, 2 * 1024 * 1024);
  const Json::Value unstarted = bulky(2, 1000);
  const Json::Value request = bulky(3, 10);
  const Json::Value replacing = bulky(4, 10);
  std::string dropped;
  std::size_t before = 0;
  {
    LogCapture sending;
    attached.connection.sendPresetMessage(started);
    attached.connection.sendPresetMessage(unstarted);
    attached.connection.send(request);
    before = attached.connection.waitingBytes();
    sending.text();
  }
  {
    LogCapture dropping;
    attached.connection.dropReplacedPresetMessages();
    dropped = dropping.text();
  }
  {
    LogCapture sending;
    attached.connection.sendPresetMessage(replacing);
    sending.text();
  }
  ASSERT_GT(before, wireOf(started).size() / 2) << "the camera took most of it at once";
  EXPECT_EQ(dropped,
            "Replaced before the camera took them: dropped 1 message of the preset "
            "before, " +
                std::to_string(wireOf(unstarted).size()) + " bytes\n");
  const std::string received = readEverything(attached);
  EXPECT_TRUE(received == wireOf(started) + wireOf(request) + wireOf(replacing))
      << received.size() << " bytes arrived, not the message under way, the request and the "
      << "replacing preset's message, in order";
}

}  // namespace

}  // namespace tovrin
