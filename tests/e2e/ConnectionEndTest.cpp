// How a run ends: no camera, the camera closing, the camera going away while a
// preset is being sent (a stop signal: StopSignalTest.cpp). Every way ends with
// exit status 0.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "tests/support/LogEndings.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/Process.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"
#include "tests/support/TempFolder.h"

namespace tovrin {

namespace {

TEST(ConnectionEnd, NothingListeningEndsAtOnceWithStatusZero) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun run;
  ASSERT_TRUE(ProgramStart().config(sampleConfig()).in(run));
  Process& program = run.program;
  ASSERT_TRUE(program.waitForExit(scaledMs(5000))) << program.output();
  EXPECT_TRUE(program.exitedWith(0)) << program.statusText();

  const std::vector<std::string> lines = program.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "SUCCESS");
  // The line as it always was, then why.
  EXPECT_EQ(lastLines(lines, 2),
            (std::vector<std::string>{"ERROR connecting", "Could not connect: Connection refused"}))
      << program.output();
  EXPECT_EQ(countOf(lines, "ERROR connecting"), 1);
  EXPECT_EQ(countOf(lines, "closeConnection()"), 0) << program.output();
  EXPECT_TRUE(linesStartingWith(lines, {"SENDING MESSAGE: "}).empty()) << program.output();
}

// How the camera ends the connection: a normal close or a TCP reset.
class CameraEndsConnection : public ::testing::TestWithParam<const char*> {};

TEST_P(CameraEndsConnection, ClosesTwiceAndExitsZero) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(sampleConfig())
                  .simulator(std::string("wait 300\n") + GetParam() + "\n")
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  const std::vector<std::string> lines = session.program.lines();
  EXPECT_EQ(lastLines(lines, 3), closedByCameraTail()) << describeRun(session);
  EXPECT_EQ(countOf(lines, "closeConnection()"), 2) << describeRun(session);
  EXPECT_EQ(countOf(lines, "SOCKET ERROR"), 0) << describeRun(session);
  // The simulator ended it, not the program.
  const std::string ending = GetParam() == std::string("reset") ? "reset" : "closed";
  EXPECT_EQ(textsOf(entriesOfKind(session.timeline(), ending)), std::vector<std::string>{""})
      << describeRun(session);
}

std::string wayName(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

INSTANTIATE_TEST_SUITE_P(EndedBy, CameraEndsConnection, ::testing::Values("close", "reset"),
                         wayName);

// A preset that sends a lot: a hundred messages, every tenth of them 100 KB.
std::string floodConfig() {
  std::string messages;
  for (int i = 0; i < 100; ++i) {
    const std::string param = i % 10 == 0 ? std::string(100000, 'x') : std::to_string(i);
    if (i > 0) messages += ",\n";
    messages += R"({ "msg_id": 2, "type": "flood", "param": ")" + param + "\" }";
  }
  return R"({ "record": { "modes": [ { "name": "flood", "messages": [
)" + messages +
         "\n] } ] } }\n";
}

// The camera grants a token and reports its mode unasked, then goes away at once:
// the preset's messages go to a connection that is no longer there, which must
// not kill the program (no SIGPIPE).
class CameraGoneWhileSending : public ::testing::TestWithParam<const char*> {};

TEST_P(CameraGoneWhileSending, ProgramSurvivesAndExitsZero) {
  REQUIRE_PRIVATE_WORLD();
  const std::string script = R"(send {"msg_id":257,"rval":0,"param":5})"
                             R"({"msg_id":1,"rval":0,"type":"system_mode","param":"record"})"
                             "\n" +
                             std::string(GetParam()) + "\n";
  ProgramRun session;
  ASSERT_TRUE(ProgramStart().config(floodConfig()).simulator(script).in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(10000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << session.program.statusText();

  const std::vector<std::string> lines = session.program.lines();
  // The log holds the megabyte of messages, too much to show on failure.
  EXPECT_EQ(countOf(lines, "Switching record to: flood"), 1);
  // The token request, the query and every one of the preset's messages.
  EXPECT_GE(linesStartingWith(lines, {"SENDING MESSAGE: "}).size(), 102u);
  EXPECT_EQ(lastLines(lines, 3), closedByCameraTail());
}

INSTANTIATE_TEST_SUITE_P(EndedBy, CameraGoneWhileSending, ::testing::Values("close", "reset"),
                         wayName);

}  // namespace

}  // namespace tovrin
