// The camera failing the program: a connection reset or closed in the middle of
// a message, and the camera going away while a preset's messages are being sent.
// Every run ends with status 0 and the closing lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/BusyConfigs.h"
#include "tests/support/LogEndings.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"

namespace tovrin {

namespace {

struct MidMessageCase {
  const char* name;
  const char* sent;                  // what the camera sends before it ends
  const char* ending;                // "reset" or "close"
  std::vector<std::string> handled;  // log lines the complete part gives
};

class EndedMidMessage : public ::testing::TestWithParam<MidMessageCase> {};

// The part of a message that had arrived is never handled, and nothing of it is
// taken for unreadable data either.
TEST_P(EndedMidMessage, PartialMessageIsNeverHandled) {
  REQUIRE_PRIVATE_WORLD();
  const MidMessageCase& c = GetParam();
  ProgramRun session;
  ASSERT_TRUE(
      ProgramStart()
          .config(sampleConfig())
          .simulator(std::string("wait 300\nsend ") + c.sent + "\nwait 50\n" + c.ending + "\n",
                     {"--mode", "record"})
          .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  const std::vector<std::string> lines = session.program.lines();
  EXPECT_EQ(lastLines(lines, 3), closedByCameraTail()) << describeRun(session);
  EXPECT_TRUE(containsInOrder(lines, c.handled)) << describeRun(session);
  // A mode switch that did not arrive whole opens no click.
  EXPECT_EQ(countOf(lines, "single click!"), 0) << describeRun(session);
  EXPECT_TRUE(linesStartingWith(lines, {"Dropped "}).empty()) << describeRun(session);
  const std::string ending = c.ending == std::string("reset") ? "reset" : "closed";
  EXPECT_EQ(textsOf(entriesOfKind(session.timeline(), ending)), std::vector<std::string>{""})
      << describeRun(session);
}

std::vector<std::string> withMessage(const std::string& json, const std::string& line) {
  std::vector<std::string> lines = handleMessageLines(json);
  lines.push_back(line);
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    LastBytes, EndedMidMessage,
    ::testing::Values(
        MidMessageCase{"HalfASwitchThenReset", R"({"msg_id":7,"type":"swi)", "reset", {}},
        MidMessageCase{"HalfASwitchThenClose", R"({"msg_id":7,"type":"swi)", "close", {}},
        MidMessageCase{"OnlyTheBraceThenReset", "{", "reset", {}},
        MidMessageCase{"WholeThenHalfThenReset", R"({"msg_id":2,"rval":0}{"msg_id":7,"ty)", "reset",
                       withMessage(R"({"msg_id":2,"rval":0})", "MSG 2 not handled")},
        MidMessageCase{"OpenStringThenClose", R"({"msg_id":2,"param":"abc)", "close", {}}),
    [](const ::testing::TestParamInfo<MidMessageCase>& info) { return info.param.name; });

struct GoneWhileSendingCase {
  int afterMs;  // after the connection was made
  const char* ending;
};

class CameraGoneDuringPreset : public ::testing::TestWithParam<GoneWhileSendingCase> {};

// The preset sends two megabytes; the camera goes away at moments spread over the
// opening and the sending. The program logs and sends every message of the
// preset it started, whatever the connection does, and ends as usual.
TEST_P(CameraGoneDuringPreset, EverySendIsAttemptedAndTheRunEndsCleanly) {
  REQUIRE_PRIVATE_WORLD();
  const GoneWhileSendingCase& c = GetParam();
  constexpr int kMessages = 100;
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(floodConfig(kMessages, 20000))
                  .simulator("wait " + std::to_string(c.afterMs) + "\n" + c.ending + "\n",
                             {"--mode", "record"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(10000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << session.program.statusText();

  const std::vector<std::string> lines = session.program.lines();
  // The log holds megabytes: failures show the lines that matter only.
  EXPECT_EQ(lastLines(lines, 3), closedByCameraTail()) << session.sim.output().substr(0, 2000);
  const std::size_t floodSent =
      linesStartingWith(lines, {"SENDING MESSAGE: {   \"msg_id\" : 2,   \"param\" : "}).size();
  if (countOf(lines, "Switching record to: flood") == 1) {
    EXPECT_EQ(floodSent, static_cast<std::size_t>(kMessages));
  } else {
    EXPECT_EQ(floodSent, 0u);
  }
  // How far the camera got, for the test report: the moments are spread to catch
  // it before, during and after the preset.
  int floodReceived = 0;
  for (const TimelineEntry& entry : entriesOfKind(session.timeline(), "recv")) {
    if (entry.text.find("\"flood\"") != std::string::npos) ++floodReceived;
  }
  RecordProperty("flood_messages_received", floodReceived);
}

INSTANTIATE_TEST_SUITE_P(
    EndingAndDelay, CameraGoneDuringPreset,
    ::testing::Values(GoneWhileSendingCase{0, "reset"}, GoneWhileSendingCase{2, "reset"},
                      GoneWhileSendingCase{5, "close"}, GoneWhileSendingCase{10, "reset"},
                      GoneWhileSendingCase{20, "close"}, GoneWhileSendingCase{40, "reset"},
                      GoneWhileSendingCase{80, "close"}),
    [](const ::testing::TestParamInfo<GoneWhileSendingCase>& info) {
      return std::string(info.param.ending) + "After" + std::to_string(info.param.afterMs) + "ms";
    });

}  // namespace

}  // namespace tovrin
