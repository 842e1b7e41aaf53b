// How a run ends: no camera, the camera closing, a stop signal, the camera going
// away while a preset is being sent. Every way ends with exit status 0.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/e2e/LogLines.h"
#include "tests/e2e/PrivateWorld.h"
#include "tests/e2e/Process.h"
#include "tests/e2e/ProgramUnderTest.h"
#include "tests/e2e/Simulator.h"
#include "tests/e2e/TempDir.h"

namespace {

TEST(ConnectionEnd, NothingListeningEndsAtOnceWithStatusZero) {
  REQUIRE_PRIVATE_WORLD();
  TempDir dir;
  const std::string exe = installProgram(dir, sampleConfig());
  ASSERT_FALSE(exe.empty()) << "cannot copy " << exeUnderTest();

  Process program;
  ASSERT_TRUE(program.start(commandFor(exe), dir.path()));
  ASSERT_TRUE(program.waitForExit(scaledMs(5000))) << program.output();
  EXPECT_TRUE(program.exitedWith(0)) << program.statusText();

  const std::vector<std::string> lines = program.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "SUCCESS");
  EXPECT_EQ(lines.back(), "ERROR connecting") << program.output();
  EXPECT_EQ(countOf(lines, "ERROR connecting"), 1);
  EXPECT_EQ(countOf(lines, "closeConnection()"), 0) << program.output();
  EXPECT_TRUE(linesStartingWith(lines, {"SENDING MESSAGE: "}).empty()) << program.output();
}

}  // namespace
