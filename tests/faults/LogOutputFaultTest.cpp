// Standard output that cannot take the log: a reader that goes away (as when
// `tovrin | head` ends), a full card, a closed descriptor. The program drops the
// lines it cannot write and goes on serving the camera, and still exits 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Handshake.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"

namespace tovrin {

namespace {

struct LogOutputFault {
  const char* name;
  // A bash command that runs the program ("$@") with its output going wrong and
  // exits with the program's status.
  const char* shell;
};

class LogOutput : public ::testing::TestWithParam<LogOutputFault> {};

const char* const kConfig = R"({
  "capture": { "modes": [ { "name": "photo", "messages": [ { "msg_id": 2, "type": "photo" } ] } ] },
  "record": { "modes": [ { "name": "video", "messages": [ { "msg_id": 2, "type": "video" } ] } ] }
})";

std::string presetWire(const std::string& type, int token) {
  return R"({   "msg_id" : 2,   "token" : )" + std::to_string(token) + R"(,   "type" : ")" + type +
         R"("})";
}

TEST_P(LogOutput, UnwritableLogLinesAreDroppedAndTheProgramGoesOn) {
  REQUIRE_PRIVATE_WORLD();
  const LogOutputFault& c = GetParam();
  ProgramRun session;
  // Switches long after the log stopped taking lines: each must still apply its
  // preset.
  ASSERT_TRUE(ProgramStart()
                  .config(std::string(kConfig))
                  .simulator("wait 400\nswitch capture\nwait 800\nswitch record\nwait 800\nclose\n",
                             {"--mode", "record"})
                  .through({"/bin/bash", "-c", c.shell, "tovrin"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(8000)));

  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);
  const std::vector<std::string> received = textsOf(entriesOfKind(session.timeline(), "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 1, opening)) << describeRun(session);
  const std::vector<std::string> expected = {presetWire("video", opening.token),
                                             presetWire("photo", opening.token),
                                             presetWire("video", opening.token)};
  EXPECT_EQ(afterHandshake(received, opening), expected) << describeRun(session);
  // The program closed the connection when the camera did, not before.
  EXPECT_EQ(textsOf(entriesOfKind(session.timeline(), "closed")), std::vector<std::string>{""});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LogOutput,
    ::testing::Values(
        // The reader ends within the first lines; every later line meets a pipe
        // with no reader.
        LogOutputFault{"ReaderGoneAfter200Bytes",
                       R"("$@" | head -c 200 > /dev/null; exit "${PIPESTATUS[0]}")"},
        LogOutputFault{"FullCard", R"(exec "$@" > /dev/full)"},
        LogOutputFault{"ClosedOutput", R"(exec "$@" >&-)"}),
    [](const ::testing::TestParamInfo<LogOutputFault>& info) { return info.param.name; });

}  // namespace

}  // namespace tovrin
