// What goes on the wire: the styled form without its layout's newlines and tabs,
// stamped with the session token, written whole, over as many loop passes as the
// camera takes to read it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/ConnectedController.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ParseOrFail.h"

namespace tovrin {

namespace {

struct SendCase {
  const char* name;
  int token;            // the session token held, -1 for none
  std::string message;  // as JSON text
  std::string wire;
};

void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

const SendCase kSendCases[] = {
    {"TokenAddedInNameOrder", 9, R"({"type":"x","msg_id":2})",
     R"({   "msg_id" : 2,   "token" : 9,   "type" : "x"})"},
    {"TokenZeroIsAToken", 0, R"({"msg_id":2})", R"({   "msg_id" : 2,   "token" : 0})"},
    {"NoTokenHeld", -1, R"({"type":"x","msg_id":2})", R"({   "msg_id" : 2,   "type" : "x"})"},
    {"OwnTokenKept", 9, R"({"msg_id":2,"token":-7})", R"({   "msg_id" : 2,   "token" : -7})"},
    {"OwnTokenKeptWhateverItsKind", 9, R"({"msg_id":2,"token":"abc"})",
     R"({   "msg_id" : 2,   "token" : "abc"})"},
    {"OwnNullTokenKept", 9, R"({"msg_id":2,"token":null})",
     R"({   "msg_id" : 2,   "token" : null})"},
    {"NamesInByteOrder", -1, R"({"a":1,"_":2,"B":3})", R"({   "B" : 3,   "_" : 2,   "a" : 1})"},
    {"NestedLayoutKeepsItsIndentation", 9,
     R"({"msg_id":2,"param":{"b":[1,2],"a":"x\ny\tz"},"list":[{"k":true},"s"]})",
     "{"
     R"(   "list" : [)"
     R"(      {)"
     R"(         "k" : true)"
     R"(      },)"
     R"(      "s")"
     R"(   ],)"
     R"(   "msg_id" : 2,)"
     R"(   "param" : {)"
     R"(      "a" : "x\ny\tz",)"
     R"(      "b" : [ 1, 2 ])"
     R"(   },)"
     R"(   "token" : 9)"
     "}"},
};

class SendForm : public testing::TestWithParam<SendCase> {};

TEST_P(SendForm, WireTextAndLogLine) {
  const SendCase& c = GetParam();
  ConnectedController link;
  ASSERT_TRUE(link.connected());
  link.controller.testOnlyCamera().useToken(c.token);
  const Json::Value message = parseOrFail(c.message);
  const Json::Value before = message;

  LogCapture capture;
  link.controller.testOnlyCamera().send(message);
  const std::string log = capture.text();

  EXPECT_EQ(readUntilQuiet(link.camera), c.wire);
  EXPECT_EQ(log, "SENDING MESSAGE: " + c.wire + "\n");
  EXPECT_EQ(message, before);
  EXPECT_EQ(message.isMember("token"), before.isMember("token"));
}

INSTANTIATE_TEST_SUITE_P(Messages, SendForm, testing::ValuesIn(kSendCases),
                         [](const testing::TestParamInfo<SendCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(OwnRequests, TokenRequestAndSystemModeQueryHaveTheirFixedWireForms) {
  ConnectedController link;
  ASSERT_TRUE(link.connected());
  setFakeElapsedMs(1);

  LogCapture capture;
  link.controller.testOnlyCamera().requestToken(link.controller.elapsedMs());
  EXPECT_EQ(readUntilQuiet(link.camera), R"({   "msg_id" : 257,   "token" : 0})");
  link.controller.testOnlyCamera().useToken(31);
  link.controller.testOnlyCamera().requestSystemMode();
  EXPECT_EQ(readUntilQuiet(link.camera),
            R"({   "msg_id" : 1,   "token" : 31,   "type" : "system_mode"})");
  EXPECT_EQ(
      capture.text(),
      "SENDING MESSAGE: {   \"msg_id\" : 257,   \"token\" : 0}\n"
      "SENDING MESSAGE: {   \"msg_id\" : 1,   \"token\" : 31,   \"type\" : \"system_mode\"}\n");
}

TEST(Sending, WithNoSocketOnlyTheLogLineIsWritten) {
  ModeController controller;
  Json::Value message;
  message["msg_id"] = 2;
  LogCapture capture;
  controller.testOnlyCamera().send(message);
  EXPECT_EQ(capture.text(), "SENDING MESSAGE: {   \"msg_id\" : 2}\n");
}

TEST(SendingDeathTest, SendingAfterTheCameraClosedDoesNotKillTheProcessNorLogs) {
  EXPECT_EXIT(
      {
        signal(SIGPIPE, SIG_DFL);
        ConnectedController link;
        if (!link.connected()) std::exit(2);
        link.controller.testOnlyCamera().useToken(3);
        link.hangUp();
        Json::Value message;
        message["msg_id"] = 2;
        LogCapture capture;
        // The first write after the close draws a reset, the ones after it fail.
        for (int i = 0; i < 4; ++i) {
          link.controller.testOnlyCamera().send(message);
          usleep(20000);
        }
        const std::string line = "SENDING MESSAGE: {   \"msg_id\" : 2,   \"token\" : 3}\n";
        std::exit(capture.text() == line + line + line + line ? 0 : 3);
      },
      testing::ExitedWithCode(0), "");
}

// Sends `message` and then hands over what waits, a pass at a time, as the run
// loop does, until nothing waits (at most 20 s).
void sendAsTheLoopDoes(CameraConnection& camera, const Json::Value& message) {
  camera.send(message);
  for (int pass = 0; pass < 100000 && camera.waitingBytes() > 0; ++pass) {
    usleep(200);
    camera.sendWaiting();
  }
}

std::string bigMessageText(std::size_t size) {
  return R"({"msg_id":2,"param":")" + std::string(size, 'p') + R"("})";
}

TEST(LargeMessages, SeveralMebibytesArriveWhole) {
  ConnectedController link;
  ASSERT_TRUE(link.connected());
  link.controller.testOnlyCamera().useToken(5);
  const std::string payload(6 * 1024 * 1024, 'p');
  const std::string wire = R"({   "msg_id" : 2,   "param" : ")" + payload + R"(",   "token" : 5})";

  std::string received;
  std::thread camera([&] { received = readBytes(link.camera, wire.size()); });
  LogCapture capture;
  sendAsTheLoopDoes(link.controller.testOnlyCamera(), parseOrFail(bigMessageText(payload.size())));
  const std::string log = capture.text();
  camera.join();

  EXPECT_TRUE(received == wire) << "received " << received.size() << " of " << wire.size();
  EXPECT_TRUE(log == "SENDING MESSAGE: " + wire + "\n");
}

std::atomic<int> alarms{0};
void countAlarm(int) { ++alarms; }

TEST(LargeMessages, InterruptedAndPartialSendsAreContinued) {
  ConnectedController link;
  ASSERT_TRUE(link.connected());
  link.controller.testOnlyCamera().useToken(5);
  const std::string payload(8 * 1024 * 1024, 'p');
  const std::string wire = R"({   "msg_id" : 2,   "param" : ")" + payload + R"(",   "token" : 5})";

  // A timer signal without SA_RESTART cuts sends short while a slow camera
  // reads. Only the sending thread may take it.
  struct sigaction action {};
  action.sa_handler = countAlarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  sigset_t alarmOnly;
  sigemptyset(&alarmOnly);
  sigaddset(&alarmOnly, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &alarmOnly, nullptr);
  std::string received;
  std::thread camera([&] {
    char chunk[32768];
    while (received.size() < wire.size() && readableWithin(link.camera, 5000)) {
      const ssize_t n = recv(link.camera, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      received.append(chunk, static_cast<std::size_t>(n));
      usleep(500);
    }
  });
  pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
  itimerval every{{0, 1000}, {0, 1000}};
  alarms = 0;
  setitimer(ITIMER_REAL, &every, nullptr);

  LogCapture capture;
  sendAsTheLoopDoes(link.controller.testOnlyCamera(), parseOrFail(bigMessageText(payload.size())));
  const std::string log = capture.text();

  itimerval off{{0, 0}, {0, 0}};
  setitimer(ITIMER_REAL, &off, nullptr);
  camera.join();
  sigaction(SIGALRM, &previous, nullptr);

  ASSERT_GT(alarms.load(), 0) << "the timer never fired, so nothing was interrupted";
  EXPECT_TRUE(received == wire) << "received " << received.size() << " of " << wire.size();
  EXPECT_TRUE(log == "SENDING MESSAGE: " + wire + "\n");
}

}  // namespace

}  // namespace tovrin
