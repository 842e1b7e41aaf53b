// The GPIO control file going away or refusing writes while LED patterns run:
// the program must go on serving the camera and end as usual.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/BusyConfigs.h"
#include "tests/support/Files.h"
#include "tests/support/LogEndings.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"
#include "tests/support/TempFolder.h"

namespace tovrin {

namespace {

struct GpioFault {
  const char* name;
  // Puts the fault in place of the FIFO the simulator reads; false on failure.
  std::function<bool()> replace;
  // What must be at the GPIO path at the end, once the program wrote on.
  std::function<::testing::AssertionResult()> afterwards;
};

// One six-byte pin write of one of the four LEDs.
::testing::AssertionResult holdsOnePinWrite() {
  struct stat info {};
  if (lstat(kGpioPath, &info) != 0 || !S_ISREG(info.st_mode)) {
    return ::testing::AssertionFailure() << kGpioPath << " is not a regular file";
  }
  std::string bytes;
  readFile(kGpioPath, bytes);
  const bool knownPin =
      bytes.size() == 6 && (bytes[1] == 6 || bytes[1] == 54 || bytes[1] == 12 || bytes[1] == 114);
  if (!knownPin || bytes[0] != 'c' || bytes[2] != 1 || bytes[3] != 'w' || bytes[4] != bytes[1] ||
      (bytes[5] != 0 && bytes[5] != 1)) {
    return ::testing::AssertionFailure() << "not one pin write: " << bytes.size() << " bytes";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult isDirectory() {
  struct stat info {};
  if (lstat(kGpioPath, &info) == 0 && S_ISDIR(info.st_mode)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << kGpioPath << " is no longer a directory";
}

::testing::AssertionResult isLinkToDevFull() {
  char target[64] = {};
  if (readlink(kGpioPath, target, sizeof target - 1) > 0 && std::string(target) == "/dev/full") {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << kGpioPath << " is no longer the link to /dev/full";
}

class GpioFileFault : public ::testing::TestWithParam<GpioFault> {};

TEST_P(GpioFileFault, ProgramGoesOnServingTheCamera) {
  REQUIRE_PRIVATE_WORLD();
  // Made here, so that the simulator reads it but leaves it to the test.
  ASSERT_EQ(mkfifo(kGpioPath, 0666), 0);
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(blinkingConfig())
                  .simulator("wait 1000\nswitch record\nwait 800\nclose\n", {"--mode", "record"})
                  .gpio(kGpioPath)
                  .in(session));
  // Patterns are running: the simulator has seen a few pin writes.
  int ledLines = 0;
  ASSERT_TRUE(session.sim.waitForLine(
      [&ledLines](const std::string& line) {
        return line.find(" led ") != std::string::npos && ++ledLines >= 4;
      },
      scaledMs(3000)))
      << describeRun(session);
  ASSERT_TRUE(GetParam().replace()) << "cannot put the fault in place";

  ASSERT_TRUE(finishRun(session, scaledMs(6000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);
  const std::vector<std::string> lines = session.program.lines();
  // The switch after the fault is still a click that re-applies the preset.
  EXPECT_TRUE(containsInOrder(
      lines, {"Switching record to: blink", "single click!", "Switching record to: blink"}))
      << describeRun(session);
  EXPECT_EQ(lastLines(lines, 3), closedByCameraTail()) << describeRun(session);
  int blinkMessages = 0;
  for (const TimelineEntry& entry : entriesOfKind(session.timeline(), "recv")) {
    if (entry.text.find("\"blink\"") != std::string::npos) ++blinkMessages;
  }
  EXPECT_EQ(blinkMessages, 2) << describeRun(session);
  EXPECT_TRUE(GetParam().afterwards());

  // Leave the folder as the next test expects it.
  rmdir(kGpioPath);
  unlink(kGpioPath);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, GpioFileFault,
    ::testing::Values(
        // The program's stream creates a plain file where the FIFO was.
        GpioFault{"FifoRemoved", [] { return unlink(kGpioPath) == 0; }, holdsOnePinWrite},
        GpioFault{"ReplacedByRegularFile",
                  [] { return unlink(kGpioPath) == 0 && writeFile(kGpioPath, ""); },
                  holdsOnePinWrite},
        // Cannot be opened for writing at all.
        GpioFault{"ReplacedByDirectory",
                  [] { return unlink(kGpioPath) == 0 && mkdir(kGpioPath, 0755) == 0; },
                  isDirectory},
        // Opens, but every write fails (ENOSPC).
        GpioFault{"WritesRefused",
                  [] { return unlink(kGpioPath) == 0 && symlink("/dev/full", kGpioPath) == 0; },
                  isLinkToDevFull}),
    [](const ::testing::TestParamInfo<GpioFault>& info) { return info.param.name; });

}  // namespace

}  // namespace tovrin
