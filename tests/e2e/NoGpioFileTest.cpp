// Without the GPIO file, or without its folder, the program runs as usual.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"

namespace {

// Without the GPIO file the program goes on as if nothing were missing: no word
// of it in the log, presets applied and sent as usual.
class NoGpioFile : public ::testing::TestWithParam<bool> {};

TEST_P(NoGpioFile, ProgramRunsOnSilently) {
  REQUIRE_PRIVATE_WORLD();
  const bool folderToo = GetParam();
  if (folderToo) {
    ASSERT_EQ(rmdir(kGpioFolder), 0);
  }
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(sampleConfig())
                  .simulator("wait 400\ndouble\nwait 400\nclose\n", {"--mode", "record"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  const std::vector<std::string> lines = session.program.lines();
  EXPECT_EQ(
      linesStartingWith(lines, {"Switching ", "single click!"}),
      (std::vector<std::string>{"Switching record to: video", "Switching record to: slow motion"}))
      << describeRun(session);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("gpio"), std::string::npos) << line;
    EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  }
  if (folderToo) {
    struct stat info;
    EXPECT_NE(stat(kGpioFolder, &info), 0) << "the program created " << kGpioFolder;
  }
}

INSTANTIATE_TEST_SUITE_P(Missing, NoGpioFile, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "NoFolder" : "NoFileInTheFolder");
                         });

}  // namespace
