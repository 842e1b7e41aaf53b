// A message longer than the program takes, from the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/LogEndings.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"

namespace tovrin {

namespace {

// A message past the 1 MiB limit holding a mode switch among its values: the
// whole message goes with one line, the switch inside it is no click, and the
// message after it is handled.
TEST(OversizedMessage, IsDroppedWholeAndTheNextMessageIsHandled) {
  REQUIRE_PRIVATE_WORLD();
  const std::string inner = R"({"msg_id":7,"type":"switch_to_rec_mode"})";
  const std::string oversized =
      R"({"msg_id":2,"list":[")" + std::string(1200 * 1024, 'x') + "\"," + inner + R"(],"end":1})";
  const std::string next = R"({"msg_id":7,"type":"switch_to_cap_mode"})";
  ProgramRun session;
  ASSERT_TRUE(
      ProgramStart()
          .config(sampleConfig())
          .simulator("wait 300\nsend " + oversized + "\nsend " + next + "\nwait 900\nclose\n",
                     {"--mode", "record"})
          .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(8000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << session.program.statusText();

  const std::vector<std::string> lines = session.program.lines();
  const std::string drop = "Dropped " + std::to_string(oversized.size()) +
                           " bytes of a message longer than 1048576 bytes";
  EXPECT_EQ(linesStartingWith(lines, {"Dropped "}), std::vector<std::string>{drop});
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.find("switch_to_rec_mode") != std::string::npos;
                          }),
            0);
  EXPECT_TRUE(containsInOrder(lines, handleMessageLines(next)));
  // One switch, so one single click.
  EXPECT_EQ(countOf(lines, "single click!"), 1);
  EXPECT_EQ(lastLines(lines, 3), closedByCameraTail());
}

}  // namespace

}  // namespace tovrin
