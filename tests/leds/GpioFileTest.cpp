// The pin write through the GPIO control file: six raw bytes, one write.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Gpio.h"
#include "platform/GpioReport.h"
#include "tests/support/Files.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace tovrin {

namespace {

std::string command(uint8_t pin, uint8_t level) {
  return std::string{'c', static_cast<char>(pin), '\x01',
                     'w', static_cast<char>(pin), static_cast<char>(level)};
}

TEST(GpioFile, OnePinWriteIsSixRawBytes) {
  struct Case {
    uint8_t pin;
    uint8_t level;
    const char* bytes;
  };
  const Case cases[] = {
      {6, 1, "c\x06\x01w\x06\x01"},   {54, 1, "c\x36\x01w\x36\x01"}, {12, 0, "c\x0c\x01w\x0c\x00"},
      {114, 0, "c\x72\x01w\x72\x00"}, {0, 0, "c\x00\x01w\x00\x00"},  {255, 1, "c\xff\x01w\xff\x01"},
  };
  TempFolder folder;
  const std::string path = folder.path() + "/gpio";
  for (const Case& c : cases) {
    SCOPED_TRACE("pin " + std::to_string(c.pin));
    writeGpioFile(path.c_str(), c.pin, c.level);
    // Each write replaces the last: the file holds one command, not a log of them.
    EXPECT_EQ(contentOf(path), std::string(c.bytes, 6));
  }
}

TEST(GpioFile, ReachesAFifoReaderWhole) {
  TempFolder folder;
  const std::string path = folder.path() + "/gpio";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  writeGpioFile(path.c_str(), 114, 0);
  char bytes[64];
  const ssize_t n = read(reader, bytes, sizeof bytes);
  close(reader);
  ASSERT_EQ(n, 6);
  EXPECT_EQ(std::string(bytes, 6), command(114, 0));
}

// A file that cannot be opened is skipped, nothing is made in its place, and
// the log says so once, until a write works again.
TEST(GpioFile, FileThatCannotBeOpenedIsSkippedAndSaidOnce) {
  TempFolder folder;
  const std::string missingFolder = folder.path() + "/absent";
  const std::string inMissingFolder = missingFolder + "/gpio";
  const std::string good = folder.path() + "/gpio";
  LogCapture capture;
  LogCapture errors(STDERR_FILENO);
  writeGpioFile(inMissingFolder.c_str(), 54, 1);
  writeGpioFile(inMissingFolder.c_str(), 54, 0);
  writeGpioFile(folder.path().c_str(), 54, 1);  // a folder, not a file
  writeGpioFile(good.c_str(), 54, 1);
  writeGpioFile(good.c_str(), 54, 0);
  EXPECT_EQ(capture.text(), "GPIO file " + inMissingFolder +
                                " cannot be opened (No such file or directory): no LED is set "
                                "until it can\nGPIO file " +
                                good + " written again: the LEDs are set\n");
  EXPECT_EQ(errors.text(), "");
  struct stat info;
  EXPECT_NE(stat(missingFolder.c_str(), &info), 0) << "nothing may be created";
  ASSERT_EQ(stat(folder.path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// The report on its own: which of a run of pin writes make a line.
TEST(GpioReport, OneLineAtEachChangeBetweenFailingAndWorking) {
  struct Event {
    bool worked;
    const char* step;
    int error;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    const char* log;
  };
  const Event ok{true, "", 0};
  const Event noFile{false, "opened", ENOENT};
  const Event refused{false, "written", EINVAL};
  const Case cases[] = {
      {"writes that work say nothing", {ok, ok, ok}, ""},
      {"the first failure is said, with its reason",
       {ok, noFile},
       "GPIO file F cannot be opened (No such file or directory): no LED is set until it can\n"},
      {"failures in a row are said once, with the first reason",
       {noFile, noFile, refused, noFile},
       "GPIO file F cannot be opened (No such file or directory): no LED is set until it can\n"},
      {"a write that works after failures is said once",
       {refused, ok, ok},
       "GPIO file F cannot be written (Invalid argument): no LED is set until it can\n"
       "GPIO file F written again: the LEDs are set\n"},
      {"each new failure after a recovery is said again",
       {noFile, ok, refused, ok},
       "GPIO file F cannot be opened (No such file or directory): no LED is set until it can\n"
       "GPIO file F written again: the LEDs are set\n"
       "GPIO file F cannot be written (Invalid argument): no LED is set until it can\n"
       "GPIO file F written again: the LEDs are set\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream log;
    GpioReport report(log);
    for (const Event& e : c.events) {
      if (e.worked) {
        report.worked("F");
      } else {
        report.failed("F", e.step, e.error);
      }
    }
    EXPECT_EQ(log.str(), c.log);
  }
}

// The kernel acts on each write() it is given, so the six bytes must come in one.
// strace shows the write calls of a small program that makes one pin write.
TEST(GpioFile, TheKernelGetsTheSixBytesInOneWrite) {
  Process version;
  if (!version.start({"strace", "-V"}) || !version.waitForExit(10000) || !version.exitedWith(0)) {
    GTEST_SKIP() << "strace is not installed";
  }
  TempFolder folder;
  const std::string target = folder.path() + "/gpio";
  const std::string trace = folder.path() + "/trace";
  Process traced;
  const bool started =
      traced.start({"strace", "-f", "-qq", "-e", "trace=openat,write", "-e", "signal=none", "-o",
                    trace, GPIO_WRITE_PROBE, target, "114", "0"});
  if (!started || !traced.waitForExit(30000) || !traced.exitedWith(0)) {
    GTEST_SKIP() << "strace cannot trace here: " << traced.statusText() << "\n" << traced.output();
  }
  ASSERT_EQ(contentOf(target), command(114, 0));

  // Find the descriptor the probe opened the target with, then its writes.
  std::istringstream lines(contentOf(trace));
  std::string line;
  std::string descriptor;
  int writes = 0;
  std::string written;
  while (std::getline(lines, line)) {
    if (line.find("openat(") != std::string::npos && line.find(target) != std::string::npos) {
      descriptor = line.substr(line.rfind("= ") + 2);
    } else if (!descriptor.empty() && line.find("write(" + descriptor + ",") != std::string::npos) {
      ++writes;
      written = line.substr(line.find("write("));
    }
  }
  ASSERT_FALSE(descriptor.empty()) << contentOf(trace);
  EXPECT_EQ(writes, 1) << contentOf(trace);
  EXPECT_NE(written.find(", 6)"), std::string::npos) << written;
  EXPECT_EQ(written.substr(written.rfind('=')), "= 6") << written;
}

}  // namespace

}  // namespace tovrin
