// The simulator as a whole: its command line, its timeline and its ends, with
// this test standing in for the program on the other side of the socket.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/CameraClient.h"
#include "tests/support/Files.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/Process.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"
#include "tests/support/TempFolder.h"
#include "util/Version.h"

using tovrin::CameraClient;
using tovrin::kVersionText;
using tovrin::Process;
using tovrin::simulatorExe;
using tovrin::startSimulatorWithErrorsApart;
using tovrin::TempFolder;
using tovrin::timelineEvents;
using tovrin::timeOf;
using tovrin::waitForEvent;
using tovrin::waitForReceived;
using tovrin::writeFile;

namespace {

// Waited for before a client connects. Without this, connect could come before the port is open
// and be refused.
constexpr const char* kListening = "listening on 127.0.0.1:7878";

// Uses lstat, so a symbolic link counts as existing even when its target is gone. Any failure of
// the call reads as "not there".
bool exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// Each test gets a private network and a folder, and the simulator playing
// `script` from session.sim there.
class ScriptedSim : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body. The private network matters because the
  // port is fixed: two simulators on one network could not both listen on 7878.
  void SetUp() override {
    REQUIRE_PRIVATE_NETWORK();
    ASSERT_FALSE(folder.path().empty());
  }

  // Returns once the simulator listens, so a test can connect right after it. It returns void
  // because the ASSERT macros leave with a bare return.
  void startSim(const std::string& script, const std::vector<std::string>& arguments = {}) {
    ASSERT_TRUE(writeFile(folder.file("session.sim"), script));
    // These tests read the compact text; the firmware's, the default, has its own.
    std::vector<std::string> command = {"--script", folder.file("session.sim"), "--replies",
                                        "compact"};
    // The test's own arguments go last, so "--run" with a program and its arguments can end the
    // command line.
    command.insert(command.end(), arguments.begin(), arguments.end());
    ASSERT_TRUE(startSimulatorWithErrorsApart(sim, command));
    ASSERT_TRUE(sim.waitForLine(kListening, 5000)) << sim.output();
  }

  // The timeline is complete once the process has exited, so tests compare it after this call. The
  // 15 s leave room for the slowest ending here, a program that is killed after 5 s and 3 s of
  // grace.
  void finishSim(int expectedStatus = 0) {
    ASSERT_TRUE(sim.waitForExit(15000)) << sim.output();
    EXPECT_EQ(sim.exitCode(), expectedStatus) << sim.output();
  }

  // Members are destroyed in reverse order, so the process object goes before the folder that
  // holds its script.
  TempFolder folder;
  Process sim;
};

// The script's clock starts at the connection: the switch is due at 400 ms and the end at 500 ms.
// The script has no "close"; running out of commands closes the connection too. The option --token
// 40 sets the first token granted.
TEST_F(ScriptedSim, AnswersAtOnceDuringWaitsAndPlaysTheScriptOnTime) {
  startSim("wait 400\nswitch record\nwait 100\n", {"--token", "40"});
  CameraClient client;
  ASSERT_TRUE(client.connect());
  // Split where the program's writer would never split, then several at once.
  ASSERT_TRUE(client.send("{   \"msg_id\" : 25"));
  // Gives the first part time to arrive alone. The number 257 is cut into "25" and "7", so a
  // reader that takes each read as a whole message would fail.
  usleep(30 * 1000);
  ASSERT_TRUE(client.send("7,   \"token\" : 0}"));
  const std::string grant = R"({"msg_id":257,"rval":0,"param":40})";
  EXPECT_EQ(client.receive(grant.size(), 2000), grant);
  // One write holds a request, text that is not JSON, and a second request whose parameter is "}".
  // That brace is inside a string and must not end the message.
  ASSERT_TRUE(client.send(R"({"msg_id":1,"token":40,"type":"system_mode"}  not json )"
                          R"({"msg_id":2,"token":40,"type":"osd_enable","param":"}"})"));
  const std::string modeReply = R"({"msg_id":1,"rval":0,"type":"system_mode","param":"capture"})";
  const std::string ack = R"({"msg_id":2,"rval":-13})";
  EXPECT_EQ(client.receive(modeReply.size() + ack.size(), 2000), modeReply + ack);
  // Asks for far more than will come, so the call returns at the end of the connection and its
  // result is all that was still sent. An unexpected extra message would show up here.
  EXPECT_EQ(client.receive(1000, 3000), R"({"msg_id":7,"type":"switch_to_rec_mode"})");
  EXPECT_TRUE(client.ended());
  finishSim();

  // The whole list is compared, so a missing, extra or misplaced event fails. Blanks around the
  // stray text are dropped, and a refusal follows the reply it explains.
  EXPECT_EQ(timelineEvents(sim.lines()),
            (std::vector<std::string>{
                "connected",
                R"(recv {   "msg_id" : 257,   "token" : 0})",
                R"(send {"msg_id":257,"rval":0,"param":40})",
                R"(recv {"msg_id":1,"token":40,"type":"system_mode"})",
                "send " + modeReply,
                "recv not json",
                R"(recv {"msg_id":2,"token":40,"type":"osd_enable","param":"}"})",
                "send " + ack,
                R"(refused -13, not a value this camera offers: )"
                R"({"msg_id":2,"token":40,"type":"osd_enable","param":"}"})",
                R"(send {"msg_id":7,"type":"switch_to_rec_mode"})",
                "closed",
            }))
      << sim.output();
  const int connected = timeOf(sim.lines(), "connected");
  const int switched = timeOf(sim.lines(), R"(send {"msg_id":7,"type":"switch_to_rec_mode"})");
  // The wait is 400 ms, so anything earlier means that the script ran ahead. The 400 ms above that
  // leave room for a slow machine.
  EXPECT_GE(switched - connected, 400) << sim.output();
  EXPECT_LT(switched - connected, 800) << sim.output();
  // Measured from the connection, whose time the script's times are counted from:
  // the differences between two rounded-down times can come out a millisecond short.
  EXPECT_GE(timeOf(sim.lines(), "closed") - connected, 500) << sim.output();
}

// Connects `client` and has it granted the session with `token`.
::testing::AssertionResult openSession(CameraClient& client, int token) {
  // The send is tried only after a successful connect, because || stops at the first failure.
  if (!client.connect() || !client.send(R"({"msg_id":257,"token":0})")) {
    return ::testing::AssertionFailure() << "could not reach the simulator";
  }
  const std::string grant = R"({"msg_id":257,"rval":0,"param":)" + std::to_string(token) + "}";
  // Asks for the exact length of the grant and so returns as soon as it is in, without waiting for
  // the 2 s to pass.
  const std::string got = client.receive(grant.size(), 2000);
  if (got != grant) return ::testing::AssertionFailure() << "got " << got << ", not " << grant;
  return ::testing::AssertionSuccess();
}

// After "disconnect" the connection itself stays open, and the client can ask for a new session on
// it. The first grant was token 1, so the next is 2.
TEST_F(ScriptedSim, DisconnectWithdrawsTheTokenAndTheNextGrantIsNew) {
  startSim("wait 200\ndisconnect\nmode record\nwait 300\nclose\n");
  CameraClient client;
  ASSERT_TRUE(openSession(client, 1));
  const std::string disconnected = R"({"msg_id":1793})";
  EXPECT_EQ(client.receive(disconnected.size(), 2000), disconnected);
  // Both requests go out together, so the second has to name token 2 before its grant has been
  // read. They need to arrive within the 300 ms between the disconnect and the close.
  ASSERT_TRUE(
      client.send(R"({"msg_id":257,"token":0}{"msg_id":1,"token":2,"type":"system_mode"})"));
  // Reads on to the end of the connection. "mode record" changes what a system_mode request
  // reports but sends nothing by itself, and such a message would appear in this text.
  EXPECT_EQ(client.receive(1000, 2000),
            R"({"msg_id":257,"rval":0,"param":2})"
            R"({"msg_id":1,"rval":0,"type":"system_mode","param":"record"})");
  finishSim();
}

// Under the refusal reading another client (the phone app) takes the session:
// the holder is told, its token is void, and token requests are refused until
// that client leaves. Its session took token 2.
TEST_F(ScriptedSim, AnotherClientTakesTheSessionUntilItLeaves) {
  // Counted from the connection, the other client takes the session at 200 ms, leaves it at 600
  // ms, and the camera closes at 1600 ms. The steps below have to fall into these windows.
  startSim("wait 200\nclient take\nnotify battery 81\nwait 400\nclient leave\nwait 1000\nclose\n",
           {"--other-client", "refusal"});
  CameraClient client;
  ASSERT_TRUE(client.connect());
  ASSERT_TRUE(client.send(R"({"msg_id":257,"token":0})"));
  const std::string grant = R"({"msg_id":257,"rval":0,"param":1})";
  EXPECT_EQ(client.receive(grant.size(), 2000), grant);
  // The battery notification still reaches this client although it has just lost the session:
  // notifications go to the connection and need no valid token.
  const std::string taken = R"({"msg_id":1793}{"msg_id":7,"type":"battery","param":"81"})";
  EXPECT_EQ(client.receive(taken.size(), 2000), taken);

  // Two different refusals: -3 for asking while another client holds the session, -4 for using
  // token 1, which is void by now.
  ASSERT_TRUE(client.send(R"({"msg_id":257,"token":0}{"msg_id":3,"token":1})"));
  const std::string refusals = R"({"msg_id":257,"rval":-3}{"msg_id":3,"rval":-4})";
  EXPECT_EQ(client.receive(refusals.size(), 2000), refusals);
  // The refusals come after the take at 200 ms, so 500 ms later it is past 700 ms. That is after
  // the leave at 600 ms and well before the close at 1600 ms.
  usleep(500 * 1000);  // past "client leave"
  ASSERT_TRUE(client.send(R"({"msg_id":257,"token":0})"));
  // Tokens count up over all clients: 1 went to this one, 2 to the other client, so the next grant
  // is 3.
  const std::string again = R"({"msg_id":257,"rval":0,"param":3})";
  EXPECT_EQ(client.receive(again.size(), 2000), again);
  finishSim();

  const std::vector<std::string> events = timelineEvents(sim.lines());
  // The replies on the socket carry only the number. The timeline adds the reason and the refused
  // request, and each is expected exactly once.
  for (const char* refusal :
       {R"(refused -3, another client holds the session: {"msg_id":257,"token":0})",
        R"(refused -4, no valid session token, a new one is needed: {"msg_id":3,"token":1})"}) {
    EXPECT_EQ(std::count(events.begin(), events.end(), refusal), 1) << sim.output();
  }
}

// Two real connections under the question reading: a newcomer's token request
// asks the holder with 1793; the holder keeps the session by answering within
// 1 s, and loses it to the newcomer (its token then void) when it does not.
TEST_F(ScriptedSim, ASecondConnectionAsksTheHolderWhichKeepsTheSessionOnlyByAnswering) {
  // The script does nothing but keep the camera open while the two clients act. The 6 s cover both
  // questions, including the one left unanswered for a second.
  startSim("wait 6000\nclose\n");
  CameraClient holder;
  ASSERT_TRUE(openSession(holder, 1));
  ASSERT_TRUE(waitForReceived(sim, "257", 2000)) << sim.output();

  CameraClient newcomer;
  ASSERT_TRUE(newcomer.connect());
  ASSERT_TRUE(newcomer.send(R"({"msg_id":257,"token":0})"));
  const std::string question = R"({"msg_id":1793})";
  ASSERT_EQ(holder.receive(question.size(), 2000), question);
  // The answer that keeps the session is the question itself, sent back unchanged.
  ASSERT_TRUE(holder.send(question));
  const std::string refused = R"({"msg_id":257,"rval":-3})";
  EXPECT_EQ(newcomer.receive(refused.size(), 2000), refused);
  // The refusal sent to the newcomer is not enough. This request shows that token 1 still works
  // for the holder after the question.
  ASSERT_TRUE(holder.send(R"({"msg_id":1,"token":1,"type":"system_mode"})"));
  const std::string kept = R"({"msg_id":1,"rval":0,"type":"system_mode","param":"capture"})";
  EXPECT_EQ(holder.receive(kept.size(), 2000), kept);

  // Asked again, the holder stays silent: after 1 s the newcomer has it.
  ASSERT_TRUE(newcomer.send(R"({"msg_id":257,"token":0})"));
  EXPECT_EQ(holder.receive(question.size(), 2000), question);
  // Asks for 100 bytes, more than a grant or a refusal has, so the call waits out its 300 ms. A
  // grant that arrives in that time is too early and fails the test.
  EXPECT_EQ(newcomer.receive(100, 300), "") << "granted before the holder had its second";
  // The refused first request used up no token: the holder has 1, and the newcomer gets 2.
  const std::string second = R"({"msg_id":257,"rval":0,"param":2})";
  EXPECT_EQ(newcomer.receive(second.size(), 2000), second);
  // The old holder's connection is still open and still answered. Only its token has become void,
  // hence -4 instead of a closed socket.
  ASSERT_TRUE(holder.send(R"({"msg_id":1,"token":1,"type":"system_mode"})"));
  const std::string voided = R"({"msg_id":1,"rval":-4})";
  EXPECT_EQ(holder.receive(voided.size(), 2000), voided);
  ASSERT_TRUE(newcomer.send(R"({"msg_id":1,"token":2,"type":"system_mode"})"));
  // The newcomer gets the same text that the holder got before, so the session has passed to it in
  // full.
  EXPECT_EQ(newcomer.receive(kept.size(), 2000), kept);
  holder.close();
  finishSim();

  const std::vector<std::string> events = timelineEvents(sim.lines());
  // The second connection gets its own numbered prefix in the timeline. That keeps its events
  // apart from the first one's, which stands there as plain "connected".
  EXPECT_EQ(std::count(events.begin(), events.end(), "client connection 1 connected"), 1)
      << sim.output();
  EXPECT_EQ(std::count(events.begin(), events.end(), "client connection 1 got " + second), 1)
      << sim.output();
}

// The other client a script plays, under each reading, against a client this
// test plays: it sends, or expects exactly this within the time given (an empty
// text: nothing at all in that time).
struct ClientStep {
  // When true, `text` is sent and `withinMs` is not read; such rows give 0.
  bool sends;
  const char* text;
  // For an expected text this is the longest wait. For an empty text it is how long the silence
  // has to last.
  int withinMs;
};

// The steps run in order on one connection, and the script's clock starts when that connection is
// made. The waits in `script` and the times in `steps` have to fit together.
struct ScriptClientCase {
  const char* name;
  const char* reading;
  const char* script;
  std::vector<ClientStep> steps;
};

// A token request carries token 0, as the sender has no token yet.
const char* const kAsk = R"({"msg_id":257,"token":0})";
const char* const kRefused = R"({"msg_id":257,"rval":-3})";
// The same message serves twice: as a question under the question reading, and as word that the
// session is gone under the refusal reading.
const char* const kQuestion = R"({"msg_id":1793})";

// "client ignore" stands before "client take" so that it is in force when the question comes. In
// that case the program asks, hears nothing for 800 ms and gets token 2 within the next 1000 ms,
// which brackets the one second a holder has to answer. In the "it asks" case the question comes
// at 300 ms; 1200 ms of silence let that second run out, and token 1 is then refused with -4,
// still ahead of the close at 2300 ms.
TEST_F(ScriptedSim, TheScriptsOtherClientPlaysEitherReading) {
  // clang-format off
  const ScriptClientCase cases[] = {
      {"it holds and answers the question: the request is refused", "question",
       "client take\nwait 1500\nclose\n",
       {{true, kAsk, 0}, {false, kRefused, 500}, {true, kAsk, 0}, {false, kRefused, 500}}},
      {"it holds and ignores the question: the session passes after 1 s", "question",
       "client ignore\nclient take\nwait 2500\nclose\n",
       {{true, kAsk, 0}, {false, "", 800}, {false, R"({"msg_id":257,"rval":0,"param":2})", 1000},
        {true, R"({"msg_id":1,"token":2,"type":"system_mode"})", 0},
        {false, R"({"msg_id":1,"rval":0,"type":"system_mode","param":"capture"})", 500}}},
      {"it asks while the program holds: 1793, then the program's token is void", "question",
       "wait 300\nclient ask\nwait 2000\nclose\n",
       {{true, kAsk, 0}, {false, R"({"msg_id":257,"rval":0,"param":1})", 500},
        {false, kQuestion, 800}, {false, "", 1200},
        {true, R"({"msg_id":1,"token":1,"type":"system_mode"})", 0},
        {false, R"({"msg_id":1,"rval":-4})", 500}}},
      {"refusal reading: it holds, the request is refused without a question", "refusal",
       "client ignore\nclient take\nwait 2000\nclose\n",
       {{true, kAsk, 0}, {false, kRefused, 500}, {false, "", 1200}, {true, kAsk, 0},
        {false, kRefused, 500}}},
      {"refusal reading: its request while the program holds takes nothing", "refusal",
       "wait 300\nclient ask\nwait 1500\nclose\n",
       {{true, kAsk, 0}, {false, R"({"msg_id":257,"rval":0,"param":1})", 500}, {false, "", 1500},
        {true, R"({"msg_id":1,"token":1,"type":"system_mode"})", 0},
        {false, R"({"msg_id":1,"rval":0,"type":"system_mode","param":"capture"})", 500}}},
      {"refusal reading: take sends 1793 at once and voids the token", "refusal",
       "wait 300\nclient take\nwait 1500\nclose\n",
       {{true, kAsk, 0}, {false, R"({"msg_id":257,"rval":0,"param":1})", 500},
        {false, kQuestion, 500}, {true, kAsk, 0}, {false, kRefused, 500}}},
  };
  // clang-format on
  for (const ScriptClientCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeFile(folder.file("session.sim"), c.script));
    // Each case gets a process of its own in place of the fixture's `sim`. The port is fixed, so
    // one simulator has to exit before the next can listen.
    Process camera;
    ASSERT_TRUE(
        startSimulatorWithErrorsApart(camera, {"--script", folder.file("session.sim"), "--replies",
                                               "compact", "--other-client", c.reading}));
    ASSERT_TRUE(camera.waitForLine(kListening, 5000)) << camera.output();
    CameraClient program;
    ASSERT_TRUE(program.connect());
    for (const ClientStep& step : c.steps) {
      const std::string text = step.text;
      if (step.sends) {
        ASSERT_TRUE(program.send(text));
      } else {
        // For an empty text it asks for one byte: anything that arrives ends the wait and fails
        // the comparison, while silence runs the full time and gives "". A size of 0 would return
        // at once and prove nothing.
        EXPECT_EQ(program.receive(text.empty() ? 1 : text.size(), step.withinMs), text)
            << camera.output();
      }
    }
    // Ends the session from this side, so the case need not wait for the rest of its script.
    program.close();
    ASSERT_TRUE(camera.waitForExit(15000)) << camera.output();
    EXPECT_EQ(camera.exitCode(), 0) << camera.output();
  }
}

// The reading comes from the camera's document unless --other-client says: the
// other client asking while the program holds the session sends the program
// 1793 under the question reading, nothing under the refusal reading.
TEST_F(ScriptedSim, TheReadingIsTheCameraDocumentsUnlessTheOptionSays) {
  // The expected text tells the readings apart: the question, or nothing. The row without a member
  // shows that the question reading is the default, and the last row sets document and option
  // against each other.
  const struct {
    const char* name;
    const char* member;  // in the camera document
    std::vector<std::string> option;
    std::string expected;
  } rows[] = {
      {"DocumentSaysRefusal", R"(, "session_sharing": "refusal")", {}, ""},
      {"DocumentSaysQuestion", R"(, "session_sharing": "question")", {}, kQuestion},
      {"DocumentSilent", "", {}, kQuestion},
      {"OptionOverDocument",
       R"(, "session_sharing": "refusal")",
       {"--other-client", "question"},
       kQuestion},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // `member` is put right after the settings array, so it brings its own leading comma. With an
    // empty one the document ends in "[]}" and is still valid JSON.
    ASSERT_TRUE(writeFile(folder.file("camera.json"),
                          std::string(R"({"format": "tovrin-camera-settings", "version": 1,)"
                                      R"( "settings": [])") +
                              row.member + "}"));
    // The other client asks at 300 ms and the camera closes at 1100 ms. That leaves time to see an
    // answer, or the lack of one, before the connection ends.
    ASSERT_TRUE(writeFile(folder.file("session.sim"), "wait 300\nclient ask\nwait 800\nclose\n"));
    std::vector<std::string> arguments = {"--script",  folder.file("session.sim"),
                                          "--replies", "compact",
                                          "--camera",  folder.file("camera.json")};
    arguments.insert(arguments.end(), row.option.begin(), row.option.end());
    Process camera;
    ASSERT_TRUE(startSimulatorWithErrorsApart(camera, arguments));
    ASSERT_TRUE(camera.waitForLine(kListening, 5000)) << camera.output();
    CameraClient program;
    // The program has to hold the session before the other client asks at 300 ms, or there would
    // be no holder to question.
    ASSERT_TRUE(openSession(program, 1));
    // The 700 ms start just after the grant, so they reach past the ask at 300 ms and stop short
    // of the close at 1100 ms. Silence here therefore comes from the reading and not from a closed
    // connection.
    EXPECT_EQ(program.receive(row.expected.empty() ? 1 : row.expected.size(), 700), row.expected)
        << camera.output();
    program.close();
    ASSERT_TRUE(camera.waitForExit(15000)) << camera.output();
  }
}

// A client that finds values by matching the firmware's exact text works
// against the desk camera as it is: the grant's token and a setting's value
// with its '/' escaped, by a pattern on `"param": (.+) }`. --replies compact
// takes the camera's compact text, and the document's word is overridden too.
TEST(SimReplyText, TheFirmwaresTextByDefaultAndCompactAsAnOption) {
  // Builds its own command line without the fixture's startSim, because that adds "--replies
  // compact" and the default text could then not be seen.
  REQUIRE_PRIVATE_NETWORK();
  TempFolder folder;
  ASSERT_TRUE(writeFile(folder.file("session.sim"), "wait 1500\nclose\n"));
  ASSERT_TRUE(
      writeFile(folder.file("compact.json"),
                R"({"format": "tovrin-camera-settings", "version": 1, "reply_text": "compact",
                            "settings": [{"name": "burst_capture_number", "value": "7 p / s",
                                          "permission": "settable", "options": ["7 p / s"]}]})"));
  // The two texts hold the same JSON values: "\/" is a valid escape for "/", and neither blanks
  // nor the order of members carry meaning. A client that matches text sees them as different, so
  // the comparison is made byte by byte. The last row has an option that overrides the document.
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::string grant;
    std::string value;
  } rows[] = {
      {"Default",
       {},
       R"({ "rval": 0, "msg_id": 257, "param": 1 })",
       R"({ "rval": 0, "msg_id": 1, "type": "burst_capture_number", "param": "7 p \/ s" })"},
      {"Compact",
       {"--replies", "compact"},
       R"({"msg_id":257,"rval":0,"param":1})",
       R"({"msg_id":1,"rval":0,"type":"burst_capture_number","param":"7 p / s"})"},
      {"DocumentSaysCompact",
       {"--camera", folder.file("compact.json")},
       R"({"msg_id":257,"rval":0,"param":1})",
       R"({"msg_id":1,"rval":0,"type":"burst_capture_number","param":"7 p / s"})"},
      {"OptionOverDocument",
       {"--camera", folder.file("compact.json"), "--replies", "firmware"},
       R"({ "rval": 0, "msg_id": 257, "param": 1 })",
       R"({ "rval": 0, "msg_id": 1, "type": "burst_capture_number", "param": "7 p \/ s" })"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> arguments = {"--script", folder.file("session.sim")};
    // An empty option list adds nothing, so the first row runs with the built-in camera and the
    // default text.
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    Process sim;
    ASSERT_TRUE(startSimulatorWithErrorsApart(sim, arguments));
    ASSERT_TRUE(sim.waitForLine(kListening, 5000)) << sim.output();
    CameraClient client;
    ASSERT_TRUE(client.connect());
    ASSERT_TRUE(client.send(R"({"msg_id":257,"token":0})"));
    const std::string grant = client.receive(row.grant.size(), 2000);
    EXPECT_EQ(grant, row.grant);
    ASSERT_TRUE(client.send(R"({"msg_id":1,"token":1,"type":"burst_capture_number"})"));
    const std::string value = client.receive(row.value.size(), 2000);
    EXPECT_EQ(value, row.value);
    // Compact text has no blank after a colon, so the pattern is tried just on the two rows with
    // the firmware's text.
    if (row.grant.find(": ") != std::string::npos) {
      // The group takes all up to the final " }". From the grant it captures 1; from the setting
      // it captures the value with its quotes and the escaped "/", which is what a client gets
      // that does not decode JSON.
      const std::regex param(R"re("param": (.+) \})re");
      std::smatch found;
      ASSERT_TRUE(std::regex_search(grant, found, param)) << grant;
      EXPECT_EQ(found[1].str(), "1");
      ASSERT_TRUE(std::regex_search(value, found, param)) << value;
      EXPECT_EQ(found[1].str(), R"("7 p \/ s")");
    }
    client.close();
    ASSERT_TRUE(sim.waitForExit(15000)) << sim.output();
  }
}

// A public client's reading of the list of all settings in the firmware's text:
// cut at fixed offsets (39 bytes of `{ "rval": 0, "msg_id": 3, "param": [ { ` in
// front, 6 of ` } ] }` behind), split at ` }, { `, each `"NAME": "VALUE"` cut
// at its quotes and "\/" read as "/".
std::vector<std::pair<std::string, std::string>> cutAsAPublicClientDoes(const std::string& reply) {
  std::vector<std::pair<std::string, std::string>> settings;
  if (reply.size() < 45) return settings;
  const std::string body = reply.substr(39, reply.size() - 45);
  for (std::size_t start = 0; start <= body.size();) {
    std::size_t end = body.find(" }, { ", start);
    if (end == std::string::npos) end = body.size();
    const std::string item = body.substr(start, end - start);
    const std::size_t middle = item.find("\": \"");
    if (middle == std::string::npos || item.size() < middle + 5) return {};
    std::string value = item.substr(middle + 4, item.size() - middle - 5);
    for (std::size_t at; (at = value.find("\\/")) != std::string::npos;) value.erase(at, 1);
    settings.emplace_back(item.substr(1, middle - 1), value);
    start = end + 6;
  }
  return settings;
}

TEST(SimReplyText, TheListOfAllSettingsReadsAtAPublicClientsFixedOffsets) {
  REQUIRE_PRIVATE_NETWORK();
  TempFolder folder;
  ASSERT_TRUE(writeFile(folder.file("session.sim"), "wait 1500\nclose\n"));
  ASSERT_TRUE(writeFile(folder.file("camera.json"), R"({"format": "tovrin-camera-settings",
      "version": 1, "settings": [
      {"name": "camera_clock", "value": "2008-03-23 00:54:08", "permission": "settable",
       "options": [], "free_text": true},
      {"name": "burst_capture_number", "value": "7 p / s", "permission": "settable",
       "options": ["7 p / s"]},
      {"name": "video_resolution", "value": "1920x1080 60P 16:9", "permission": "settable",
       "options": ["1920x1080 60P 16:9"]}]})"));
  Process sim;
  ASSERT_TRUE(startSimulatorWithErrorsApart(
      sim, {"--script", folder.file("session.sim"), "--camera", folder.file("camera.json")}));
  ASSERT_TRUE(sim.waitForLine(kListening, 5000)) << sim.output();
  CameraClient client;
  ASSERT_TRUE(client.connect());
  ASSERT_TRUE(client.send(R"({"msg_id":257,"token":0})"));
  const std::string grant = R"({ "rval": 0, "msg_id": 257, "param": 1 })";
  ASSERT_EQ(client.receive(grant.size(), 2000), grant);
  ASSERT_TRUE(client.send(R"({"msg_id":3,"token":1})"));
  const std::string listing =
      R"x({ "rval": 0, "msg_id": 3, "param": [ { "camera_clock": "2008-03-23 00:54:08" }, )x"
      R"x({ "burst_capture_number": "7 p \/ s" }, { "video_resolution": "1920x1080 60P 16:9" } ] })x";
  const std::string reply = client.receive(listing.size(), 2000);
  EXPECT_EQ(reply, listing);
  EXPECT_EQ(cutAsAPublicClientDoes(reply), (std::vector<std::pair<std::string, std::string>>{
                                               {"camera_clock", "2008-03-23 00:54:08"},
                                               {"burst_capture_number", "7 p / s"},
                                               {"video_resolution", "1920x1080 60P 16:9"}}));
  client.close();
  ASSERT_TRUE(sim.waitForExit(15000)) << sim.output();
}

// A camera document's words for its kind reach the camera it plays: no msg_id 9,
// and the switch notification after a system_mode change.
TEST_F(ScriptedSim, TheCameraDocumentSaysWhichAnswersItGives) {
  // The setting is named system_mode and is in the file, so the refusal of msg_id 9 below comes
  // from "options_query" and not from a missing setting.
  ASSERT_TRUE(
      writeFile(folder.file("camera.json"),
                R"({"format": "tovrin-camera-settings", "version": 1, "options_query": "unknown",
          "mode_change": "notified", "settings": [{"name": "system_mode", "value": "capture",
          "permission": "settable", "options": ["capture", "record"]}]})"));
  // The document has no word on the reply text; startSim asks for the compact one.
  startSim("wait 1500\nclose\n", {"--camera", folder.file("camera.json")});
  CameraClient client;
  ASSERT_TRUE(openSession(client, 1));
  ASSERT_TRUE(client.send(R"({"msg_id":9,"token":1,"param":"system_mode"})"));
  // Refused with -23 although the token is valid and the setting exists: the camera answers as one
  // that does not know this request.
  const std::string unknown = R"({"msg_id":9,"rval":-23})";
  EXPECT_EQ(client.receive(unknown.size(), 2000), unknown);
  ASSERT_TRUE(client.send(R"({"msg_id":2,"token":1,"type":"system_mode","param":"record"})"));
  // The reply comes first and the notification follows it. Both are expected in one text, which
  // also fixes their order.
  const std::string changed =
      R"({"msg_id":2,"rval":0,"type":"system_mode"}{"msg_id":7,"type":"switch_to_rec_mode"})";
  EXPECT_EQ(client.receive(changed.size(), 2000), changed);
  client.close();
  finishSim();
}

// The message sent is cut inside a string and never completed. The camera holds it as unfinished
// and writes it to the timeline when the connection ends, so what a program sent last is not lost.
TEST_F(ScriptedSim, ProgramClosingFirstStopsTheScript) {
  startSim("wait 3000\nsend {\"msg_id\":7,\"type\":\"switch_to_rec_mode\"}\nclose\n");
  CameraClient client;
  ASSERT_TRUE(client.connect());
  ASSERT_TRUE(client.send(R"({"msg_id":2,"param":"cut)"));
  // Lets the camera read the bytes before the connection closes.
  usleep(100 * 1000);
  client.close();
  finishSim();
  // The list has no "send" entry: the notification that the script planned for 3000 ms is dropped.
  EXPECT_EQ(timelineEvents(sim.lines()),
            (std::vector<std::string>{"connected", R"(recv {"msg_id":2,"param":"cut)",
                                      "closed by program"}))
      << sim.output();
  // It did not sit out the script's wait.
  EXPECT_LT(timeOf(sim.lines(), "closed by program"), 2000) << sim.output();
}

TEST_F(ScriptedSim, ResetCommandResetsTheConnection) {
  startSim("wait 100\nreset\n");
  CameraClient client;
  ASSERT_TRUE(client.connect());
  // Waits for one byte that never comes, so the call returns when the connection ends and gives an
  // empty text.
  EXPECT_EQ(client.receive(1, 3000), "");
  EXPECT_TRUE(client.ended());
  // This sets "reset" apart from "close": recv fails with ECONNRESET, where an orderly close would
  // give a count of 0.
  EXPECT_TRUE(client.wasReset());
  finishSim();
  EXPECT_EQ(timelineEvents(sim.lines()), (std::vector<std::string>{"connected", "reset"}));
}

// The script's clock waits for a connection, so its 300 ms do not run out while the records are
// written and read.
TEST_F(ScriptedSim, PinRecordsInTheGpioFifoBecomeLedLines) {
  const std::string gpio = folder.file("gpio");
  startSim("wait 300\nclose\n", {"--gpio", gpio});
  // Non-blocking open for writing fails unless a reader holds the FIFO open.
  const int fd = open(gpio.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0) << "no reader on the FIFO: " << std::strerror(errno);
  // Each record has three bytes: a letter, a pin and a value. The four 'c' records give no
  // timeline line, the four 'w' records give one each. Which level means "on" depends on the pin:
  // 114 at level 0 is wifi on, 6 at level 1 is bluepower on, 12 at level 1 is shutter off. Pin 7
  // has no LED name and is shown with its raw level.
  const char records[] = {'c', 114, 1, 'w', 114, 0, 'c', 6, 1, 'w', 6, 1,
                          'c', 12,  1, 'w', 12,  1, 'c', 7, 1, 'w', 7, 1};
  // All 24 bytes go out in one write. A short write would leave a record cut in the middle.
  ASSERT_EQ(write(fd, records, sizeof records), static_cast<ssize_t>(sizeof records));
  close(fd);
  // The LEDs are read before any program connects.
  ASSERT_TRUE(waitForEvent(sim, "led pin7 level 1", 3000)) << sim.output();
  CameraClient client;
  ASSERT_TRUE(client.connect());
  finishSim();
  EXPECT_EQ(timelineEvents(sim.lines()),
            (std::vector<std::string>{"led wifi on", "led bluepower on", "led shutter off",
                                      "led pin7 level 1", "connected", "closed"}))
      << sim.output();
  // The path did not exist before the simulator started, so the FIFO is its own to remove.
  EXPECT_FALSE(exists(gpio)) << "the FIFO the simulator made is left behind";
}

TEST_F(ScriptedSim, FifoAlreadyThereIsUsedAndKept) {
  const std::string gpio = folder.file("gpio");
  // Made before the simulator starts. This is the one difference from the test above and decides
  // whether the FIFO is removed at the end.
  ASSERT_EQ(mkfifo(gpio.c_str(), 0600), 0);
  startSim("close\n", {"--gpio", gpio});
  const int fd = open(gpio.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const char record[] = {'c', 54, 1, 'w', 54, 1};
  ASSERT_EQ(write(fd, record, sizeof record), static_cast<ssize_t>(sizeof record));
  close(fd);
  // Waits until the record has been read, so the test shows that the FIFO was really used and not
  // just left alone.
  ASSERT_TRUE(waitForEvent(sim, "led redpower on", 3000)) << sim.output();
  CameraClient client;
  ASSERT_TRUE(client.connect());
  finishSim();
  EXPECT_TRUE(exists(gpio)) << "a FIFO the simulator did not make was removed";
}

// The program needs bash, whose redirections know /dev/tcp. Its printf writes pins in octal: \162
// is 114, so "w\162\000" sets pin 114 to level 0, which is wifi on. The grant
// {"msg_id":257,"rval":0,"param":1} is 33 characters long, hence "head -c 33"; the "echo" after it
// ends the line so that it is logged by itself. The "cat" then blocks until the camera closes.
TEST_F(ScriptedSim, RunStartsTheProgramInAPrivateFolderAndShowsItsOutput) {
  // The program here is a shell script: it lights wifi through ./tovrin-gpio,
  // prints (an empty line too), asks for a token, logs the answer and exits 3
  // once the camera closes.
  const std::string program =
      "printf 'c\\162\\001w\\162\\000' > tovrin-gpio\n"
      "echo first; echo; pwd\n"
      "exec 3<>/dev/tcp/127.0.0.1/7878\n"
      "printf '{\"msg_id\":257,\"token\":0}' >&3\n"
      "head -c 33 <&3; echo\n"
      "cat <&3 >/dev/null\n"
      "echo last; exit 3\n";
  // --log: every line the program prints, the empty one too.
  startSim("wait 300\nclose\n", {"--log", "--run", "bash", "-c", program});
  // No client is made here, as the program connects itself. The simulator exits with 0 even though
  // the program exits with 3; that status is reported as an event.
  finishSim();

  const std::vector<std::string> events = timelineEvents(sim.lines());
  std::vector<std::string> logs;
  for (const std::string& event : events) {
    // Compares three characters without a blank, because an empty line from the program is logged
    // as "log" alone.
    if (event.compare(0, 3, "log") == 0) logs.push_back(event);
  }
  // The five lines are "first", the empty one, the folder from "pwd", the grant and "last". The
  // ASSERT guards the indexes below.
  ASSERT_EQ(logs.size(), 5u) << sim.output();
  EXPECT_EQ(logs[0], "log first");
  EXPECT_EQ(logs[1], "log");
  // Drops the four characters of "log " and leaves the path that "pwd" printed.
  const std::string privateFolder = logs[2].substr(4);
  EXPECT_EQ(privateFolder.rfind("/tmp/tovrin-sim.", 0), 0u) << privateFolder;
  EXPECT_EQ(logs[3], R"(log {"msg_id":257,"rval":0,"param":1})");
  EXPECT_EQ(logs[4], "log last");
  EXPECT_EQ(std::count(events.begin(), events.end(), "led wifi on"), 1) << sim.output();
  EXPECT_EQ(events.back(), "exit 3") << sim.output();
  // Can be checked only now: the folder is in use until the program and the simulator have ended.
  EXPECT_FALSE(exists(privateFolder)) << "private folder left behind";
}

// --config with no PROGRAM: the preview build of this tree runs as a copy beside
// the file, which has a third section the script's "mode NAME" reports.
TEST_F(ScriptedSim, ConfigRunsThePreviewBesideTheFileAndAnyModeNameIsReported) {
  // The blank in the file name shows that the path is handed on whole and not split into words.
  const std::string config = folder.file("my presets.json");
  // The names "mine" and "slow" are made up for this test, so finding "slow" in the output proves
  // that this file was read.
  ASSERT_TRUE(writeFile(config,
                        "{ \"capture\": { \"modes\": [ { \"name\": \"mine\" } ] },\n"
                        "  \"timelapse\": { \"modes\": [ { \"name\": \"slow\" } ] } }\n"));
  // The mode is set at the start, and the 1000 ms after it give the program time to ask for the
  // mode and act on it.
  startSim("mode timelapse\nwait 1000\nclose\n", {"--config", config});
  finishSim();
  const std::vector<std::string> events = timelineEvents(sim.lines());
  // Looks for an event by its whole text, wherever it stands. The program's other output is not
  // listed here and may change freely.
  const auto has = [&events](const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
  };
  EXPECT_TRUE(has(R"(send {"msg_id":1,"rval":0,"type":"system_mode","param":"timelapse"})"))
      << sim.output();
  EXPECT_TRUE(has("log Switching timelapse to: slow")) << sim.output();
  // The configuration the program logs is left out of the timeline, not its verdict.
  EXPECT_TRUE(has("log SUCCESS")) << sim.output();
  // Matches an event that is exactly "log {", the line that would open a printed JSON document.
  EXPECT_FALSE(has("log {")) << sim.output();
}

// `trap '' TERM` makes the shell ignore SIGTERM. Once the camera closes, "read" fails at once, but
// "|| true" keeps the loop going, so nothing short of SIGKILL ends the program.
TEST_F(ScriptedSim, ProgramThatIgnoresTerminationIsKilledAfterTheGraceTimes) {
  const std::string program =
      "trap '' TERM\n"
      "exec 3<>/dev/tcp/127.0.0.1/7878\n"
      "while :; do read -t 1 -u 3 || true; done\n";
  startSim("close\n", {"--run", "bash", "-c", program});
  // Killing the program is a regular end for the simulator, which still exits with 0.
  finishSim();
  const int closed = timeOf(sim.lines(), "closed");
  const int killed = timeOf(sim.lines(), "exit signal 9");
  // timeOf gives -1 for a missing event, and the difference below would then mean nothing.
  ASSERT_GE(closed, 0) << sim.output();
  ASSERT_GE(killed, 0) << sim.output();
  // 5 s to end by itself, then 3 s after SIGTERM.
  EXPECT_GE(killed - closed, 8000) << sim.output();
  // Leaves 3 s above the expected 8 s for a slow machine, yet still fails if the grace times grow
  // much.
  EXPECT_LT(killed - closed, 11000) << sim.output();
}

// A mistake on the command line is one line and a pointer to --help, status 2,
// before anything listens.
TEST(SimCommandLine, UsageMistakeIsOneLineAndStatusTwo) {
  // Long options may be shortened as long as one name fits: "--s" fits two and is refused. A short
  // option is reported under its long name, as "-t" is under --token. The `problem` text goes
  // without the program's name and the closing hint, which are added at the comparison.
  const struct {
    std::vector<std::string> arguments;
    const char* problem;
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--s=a"}, "option '--s' is ambiguous: it may be --script, --svg"},
      {{"--script"}, "option --script needs a value (--script=FILE)"},
      {{"-t"}, "option --token needs a value (--token=N)"},
      {{"--log=yes"}, "option --log takes no value"},
      {{"--mode", "video"}, "--mode takes capture or record, not 'video'"},
      {{"--other-client", "takeover"}, "--other-client takes question or refusal, not 'takeover'"},
      {{"--replies", "spaced"}, "--replies takes firmware or compact, not 'spaced'"},
      {{"--token=-1"}, "--token takes a whole number from 0 on, not '-1'"},
      {{"-t", "x"}, "--token takes a whole number from 0 on, not 'x'"},
      {{"--run"}, "--run needs a program"},
      {{"--svg", "a.svg"}, "--svg draws a scripted session: give --script FILE too"},
  };
  for (const auto& bad : cases) {
    Process sim;
    ASSERT_TRUE(startSimulatorWithErrorsApart(sim, bad.arguments));
    ASSERT_TRUE(sim.waitForExit(5000)) << sim.output();
    EXPECT_EQ(sim.exitCode(), 2) << bad.problem;
    // Compares the whole of stderr, so a second complaint or a stray line would fail too.
    EXPECT_EQ(sim.errors(),
              std::string("tovrin-sim: ") + bad.problem + "\nTry 'tovrin-sim --help'.\n");
    EXPECT_TRUE(sim.lines().empty()) << sim.output();
  }
}

// A camera settings file of the test's own: a read-only setting, and a
// resolution list without the built-in camera's current value.
// It writes compact replies, which the test reads.
const char* const kOtherCamera = R"({
  "format": "tovrin-camera-settings", "version": 1, "probed": "ignored member",
  "reply_text": "compact",
  "settings": [
    { "name": "video_resolution", "value": "1280x720 60P 16:9", "permission": "settable",
      "options": ["1280x720 60P 16:9"] },
    { "name": "sd_card_status", "value": "insert", "permission": "readonly", "options": [] }
  ]
})";

// The option --mode sets the camera mode apart from the file, which has no system_mode setting;
// the last exchange below shows it.
TEST(SimCommandLine, CameraFileIsPlayedInsteadOfTheBuiltInCamera) {
  REQUIRE_PRIVATE_NETWORK();
  TempFolder folder;
  ASSERT_TRUE(writeFile(folder.file("camera.json"), kOtherCamera));
  ASSERT_TRUE(writeFile(folder.file("session.sim"), "wait 500\nclose\n"));
  Process sim;
  ASSERT_TRUE(
      startSimulatorWithErrorsApart(sim, {"--script", folder.file("session.sim"), "--mode",
                                          "record", "--camera", folder.file("camera.json")}));
  ASSERT_TRUE(sim.waitForLine(kListening, 5000)) << sim.output();
  CameraClient client;
  ASSERT_TRUE(client.connect());
  ASSERT_TRUE(client.send(R"({"msg_id":257,"token":0})"));
  const std::string grant = R"({"msg_id":257,"rval":0,"param":1})";
  EXPECT_EQ(client.receive(grant.size(), 2000), grant);
  // Settings are listed in the order of the file. Setting sd_card_status is refused even with the
  // value it already has, since it is read-only. A value outside the options gives -13 as well,
  // while a setting that the file does not name gives -9. The built-in camera knows osd_enable, so
  // that -9 shows that its settings are not mixed in.
  const struct {
    const char* request;
    const char* answer;
  } exchanges[] = {
      {R"({"msg_id":3,"token":1})",
       R"({"msg_id":3,"rval":0,"param":[{"video_resolution":"1280x720 60P 16:9"},)"
       R"({"sd_card_status":"insert"}]})"},
      {R"({"msg_id":9,"token":1,"param":"sd_card_status"})",
       R"({"msg_id":9,"rval":0,"param":"sd_card_status","permission":"readonly","options":[]})"},
      {R"({"msg_id":2,"token":1,"type":"sd_card_status","param":"insert"})",
       R"({"msg_id":2,"rval":-13})"},
      {R"({"msg_id":2,"token":1,"type":"video_resolution","param":"1920x1080 30P 16:9"})",
       R"({"msg_id":2,"rval":-13})"},
      {R"({"msg_id":2,"token":1,"type":"osd_enable","param":"on"})", R"({"msg_id":2,"rval":-9})"},
      {R"({"msg_id":1,"token":1,"type":"system_mode"})",
       R"({"msg_id":1,"rval":0,"type":"system_mode","param":"record"})"},
  };
  // One request at a time, each answered before the next, and all of it inside the 500 ms before
  // the camera closes.
  for (const auto& exchange : exchanges) {
    ASSERT_TRUE(client.send(exchange.request));
    EXPECT_EQ(client.receive(std::string(exchange.answer).size(), 2000), exchange.answer)
        << exchange.request;
  }
  ASSERT_TRUE(sim.waitForExit(5000)) << sim.output();
  EXPECT_EQ(sim.exitCode(), 0) << sim.output();
  const std::vector<std::string> events = timelineEvents(sim.lines());
  // -13 stands for two reasons in the exchanges above. The timeline tells them apart, and this one
  // is expected once, for the read-only setting.
  const std::string readOnly =
      R"(refused -13, a read-only setting: {"msg_id":2,"token":1,"type":"sd_card_status","param":"insert"})";
  EXPECT_EQ(std::count(events.begin(), events.end(), readOnly), 1) << sim.output();
}

TEST(SimCommandLine, BadCameraFileStopsBeforeListening) {
  TempFolder folder;
  // A valid setting to put in front of the bad one in the last row, so that the reported index has
  // to be 1 and not 0.
  const std::string good = R"({"name":"a","value":"x","permission":"settable","options":["x"]})";
  const std::string titled =
      R"({"name":"\u001b]0;owned\u0007","value":"x","permission":"rw","options":["x"]})";
  // The rows go from the outside in: the text itself, the top-level object, its format and
  // version, the settings array, then single members. Each row is valid up to the point it tests.
  // A version given as the text "1" is refused like any other wrong type.
  const struct {
    const char* name;
    std::string document;
    const char* error;
  } cases[] = {
      {"not-json.json", "{\"format\": ", "not valid JSON"},
      {"array.json", "[]", "not a JSON object"},
      {"format.json", R"({"format":"camera","version":1,"settings":[]})",
       "not a camera settings document"},
      {"version.json", R"({"format":"tovrin-camera-settings","version":2,"settings":[]})",
       "version 2 is not known here (this reads 1)"},
      {"version-text.json", R"({"format":"tovrin-camera-settings","version":"1","settings":[]})",
       "\"version\" must be an integer"},
      {"no-settings.json", R"({"format":"tovrin-camera-settings","version":1})",
       "\"settings\" must be an array"},
      {"permission.json",
       R"({"format":"tovrin-camera-settings","version":1,"settings":[{"name":"a","value":"x","permission":"rw","options":[]}]})",
       "settings[0] (a): \"permission\" must be \"settable\" or \"readonly\""},
      {"options.json",
       R"({"format":"tovrin-camera-settings","version":1,"settings":[{"name":"a","value":"x","permission":"settable","options":[1]}]})",
       "settings[0] (a): \"options\" must be an array of texts"},
      {"value.json",
       R"({"format":"tovrin-camera-settings","version":1,"settings":[{"name":"a","value":5,"permission":"settable","options":[]}]})",
       "settings[0] (a): \"value\" must be a text"},
      // A name that would set the terminal's title is shown, not obeyed.
      {"title.json",
       R"({"format":"tovrin-camera-settings","version":1,"settings":[)" + good + "," + titled +
           "]}",
       "settings[1] (\\x1B]0;owned\\x07): \"permission\" must be \"settable\" or \"readonly\""},
  };
  ASSERT_TRUE(writeFile(folder.file("session.sim"), "close\n"));
  for (const auto& bad : cases) {
    ASSERT_TRUE(writeFile(folder.file(bad.name), bad.document));
    Process sim;
    ASSERT_TRUE(startSimulatorWithErrorsApart(
        sim, {"--script", folder.file("session.sim"), "--camera", folder.file(bad.name)}));
    ASSERT_TRUE(sim.waitForExit(5000)) << sim.output();
    EXPECT_EQ(sim.exitCode(), 2) << bad.name << "\n" << sim.output();
    // Looks for the path followed by the message, so each error names its file. Text after the
    // message is left open.
    EXPECT_NE(sim.errors().find("tovrin-sim: " + folder.file(bad.name) + ": " + bad.error),
              std::string::npos)
        << sim.output();
    // Checked for every row, though the last is the one that could bring an escape byte to the
    // terminal.
    EXPECT_EQ(sim.errors().find('\x1b'), std::string::npos) << sim.output();
    EXPECT_TRUE(sim.lines().empty()) << sim.output();
  }
  Process missing;
  ASSERT_TRUE(startSimulatorWithErrorsApart(missing, {"--camera", folder.file("missing.json")}));
  ASSERT_TRUE(missing.waitForExit(5000)) << missing.output();
  // Given without a script, to show that a camera file that cannot be read is enough to stop with
  // status 2. The system's reason after the colon is not compared.
  EXPECT_EQ(missing.exitCode(), 2) << missing.output();
  EXPECT_NE(missing.errors().find(folder.file("missing.json") + ": cannot read it: "),
            std::string::npos)
      << missing.output();
}

TEST(SimCommandLine, HelpAndVersionSayTheirPieceAndExitZero) {
  Process help;
  // "--log" stands first to show that help is given even after another option, and without a
  // program to run.
  ASSERT_TRUE(startSimulatorWithErrorsApart(help, {"--log", "-h"}));
  ASSERT_TRUE(help.waitForExit(5000));
  EXPECT_EQ(help.exitCode(), 0);
  // The usage line has to be the very first output. For the rest of the help one option is
  // checked, so its wording can change without touching this test.
  EXPECT_EQ(help.text().rfind("Usage: tovrin-sim [OPTIONS] [--run] PROGRAM [ARGS...]\n", 0), 0u);
  EXPECT_NE(help.text().find("  -c, --config=FILE"), std::string::npos) << help.text();

  Process version;
  ASSERT_TRUE(startSimulatorWithErrorsApart(version, {"-V"}));
  ASSERT_TRUE(version.waitForExit(5000));
  EXPECT_EQ(version.exitCode(), 0);
  // Equality leaves no room for further output. The version comes from the shared constant, so the
  // test follows a new version by itself.
  EXPECT_EQ(version.text(), std::string("tovrin-sim ") + kVersionText + "\n");
}

// Every bad line of a script, in the form compilers use, and nothing starts.
TEST(SimCommandLine, BadScriptReportsEveryMistakeWithItsPlace) {
  TempFolder folder;
  const std::string path = folder.file("bad.sim");
  ASSERT_TRUE(writeFile(path, "wait 10\n\nswitch sideways\n# fine\nswtich record\nclose\n"));
  Process sim;
  ASSERT_TRUE(startSimulatorWithErrorsApart(sim, {"--script", path}));
  ASSERT_TRUE(sim.waitForExit(5000)) << sim.output();
  EXPECT_EQ(sim.exitCode(), 2);
  EXPECT_EQ(sim.errors(), path + ":3:8: error: switch needs capture or record\n" + path +
                              ":5:1: error: unknown command \"swtich\"; did you mean "
                              "\"switch\"?\n");
  EXPECT_TRUE(sim.lines().empty()) << sim.output();

  // A script on standard input is named as compilers name it.
  Process piped;
  piped.keepErrorsApart();
  ASSERT_TRUE(piped.start(
      {"sh", "-c", "printf 'wait 1\\n  flip\\n' | exec \"$0\" --script -", simulatorExe()}));
  ASSERT_TRUE(piped.waitForExit(5000)) << piped.output();
  EXPECT_EQ(piped.exitCode(), 2);
  EXPECT_EQ(piped.errors(), "<stdin>:2:3: error: unknown command \"flip\"\n");
}

// A folder would play as an empty script, and a device like /dev/zero would be
// read without end: only a regular file is a script.
TEST(SimCommandLine, ScriptThatIsNoRegularFileIsRefused) {
  TempFolder folder;
  // Each row has its own reason, which follows the path in the message. The missing file shows the
  // system's text for the error.
  const struct {
    std::string path;
    const char* error;
  } cases[] = {
      {folder.path(), "it is a folder, not a script file"},
      {"/dev/zero", "not a regular file (use - for standard input)"},
      {folder.file("missing.sim"), "No such file or directory"},
  };
  for (const auto& bad : cases) {
    Process sim;
    ASSERT_TRUE(startSimulatorWithErrorsApart(sim, {"--script", bad.path}));
    // A simulator that started to read /dev/zero would never reach an end, and this wait would run
    // out.
    ASSERT_TRUE(sim.waitForExit(5000)) << sim.output();
    EXPECT_EQ(sim.exitCode(), 2) << bad.path << "\n" << sim.output();
    EXPECT_NE(sim.errors().find("cannot read " + bad.path + ": " + bad.error), std::string::npos)
        << sim.output();
    EXPECT_TRUE(sim.lines().empty()) << sim.output();
  }
}

}  // namespace
