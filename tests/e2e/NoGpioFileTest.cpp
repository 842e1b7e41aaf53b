// Without a GPIO file the program can use (no folder for it, a folder in its
// place, one the kernel refuses) it runs as usual and says so in the log once,
// and once more when the file works again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"

namespace tovrin {

namespace {

struct UnusableGpio {
  const char* name;
  // Makes the GPIO path unusable; false when it could not.
  bool (*makeUnusable)();
  // The log line that says so.
  const char* line;
};

bool removeTheFolder() { return rmdir(kGpioFolder) == 0; }
bool putAFolderThere() { return mkdir(kGpioPath, 0755) == 0; }
// Opens as a file does, and refuses every write: a kernel that takes no command.
bool leadToAFullDevice() { return symlink("/dev/full", kGpioPath) == 0; }

const UnusableGpio kUnusable[] = {
    {"NoFolder", removeTheFolder,
     "GPIO file /proc/ambarella/gpio cannot be opened (No such file or directory): no LED is set "
     "until it can"},
    {"AFolderInItsPlace", putAFolderThere,
     "GPIO file /proc/ambarella/gpio cannot be opened (Is a directory): no LED is set until it "
     "can"},
    {"WritesRefused", leadToAFullDevice,
     "GPIO file /proc/ambarella/gpio cannot be written (No space left on device): no LED is set "
     "until it can"},
};

const char* const kWorksAgain = "GPIO file /proc/ambarella/gpio written again: the LEDs are set";

// Gives the path back as a plain file the program can write.
bool makeUsable() {
  unlink(kGpioPath);
  rmdir(kGpioPath);
  mkdir(kGpioFolder, 0755);
  return std::ofstream(kGpioPath).good();
}

class UnusableGpioFile : public ::testing::TestWithParam<UnusableGpio> {};

TEST_P(UnusableGpioFile, SaidOnceAndOnceMoreWhenItWorksAgain) {
  REQUIRE_PRIVATE_WORLD();
  const UnusableGpio& c = GetParam();
  ASSERT_TRUE(c.makeUnusable()) << "cannot set up " << c.name;
  // Capture's first preset blinks wifi every 500 ms, so pin writes go on. The
  // session outlasts the test's waits, which grow under emulation.
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(sampleConfig())
                  .simulator("wait " + std::to_string(scaledMs(1500)) + "\ndouble\nwait " +
                                 std::to_string(scaledMs(3000)) + "\nclose\n",
                             {"--mode", "capture"})
                  .in(session));
  ASSERT_TRUE(session.program.waitForLine(c.line, scaledMs(5000))) << describeRun(session);
  // Blinks fail for a while yet: the line does not come again.
  usleep(scaledMs(1100) * 1000);
  EXPECT_EQ(countOf(session.program.lines(), c.line), 1) << describeRun(session);
  ASSERT_TRUE(makeUsable());
  ASSERT_TRUE(session.program.waitForLine(kWorksAgain, scaledMs(3000))) << describeRun(session);
  ASSERT_TRUE(finishRun(session, scaledMs(12000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  // Nothing else changes: the presets apply and send as with the file there.
  const std::vector<std::string> lines = session.program.lines();
  EXPECT_EQ(countOf(lines, c.line), 1) << describeRun(session);
  EXPECT_EQ(countOf(lines, kWorksAgain), 1) << describeRun(session);
  EXPECT_EQ(
      linesStartingWith(lines, {"Switching ", "single click!"}),
      (std::vector<std::string>{"Switching capture to: photo", "Switching capture to: burst"}))
      << describeRun(session);
  EXPECT_FALSE(linesStartingWith(lines, {"SENDING MESSAGE: "}).empty()) << describeRun(session);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Gpio, UnusableGpioFile, ::testing::ValuesIn(kUnusable),
                         [](const ::testing::TestParamInfo<UnusableGpio>& info) {
                           return std::string(info.param.name);
                         });

// Without its folder the program creates nothing in its place.
TEST(NoGpioFolder, ProgramCreatesNone) {
  REQUIRE_PRIVATE_WORLD();
  ASSERT_EQ(rmdir(kGpioFolder), 0);
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(sampleConfig())
                  .simulator("wait 400\ndouble\nwait 400\nclose\n", {"--mode", "record"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);
  EXPECT_EQ(
      linesStartingWith(session.program.lines(), {"Switching "}),
      (std::vector<std::string>{"Switching record to: video", "Switching record to: slow motion"}))
      << describeRun(session);
  struct stat info;
  EXPECT_NE(stat(kGpioFolder, &info), 0) << "the program created " << kGpioFolder;
}

}  // namespace

}  // namespace tovrin
