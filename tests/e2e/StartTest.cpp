// What the program does before it runs: its command line, and a second program
// started while one runs. Either way nothing may reach the camera.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TovrinVersion.h"
#include "tests/support/LogLines.h"
#include "tests/support/LoopbackPair.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/TempFolder.h"

namespace tovrin {

namespace {

// What a command line that only prints must print.
enum class Printed { Help, Version, UsageError };

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  Printed printed;
  // The argument a usage error names.
  std::string named;
};

// "tovrin 0.4.0\n", or with the commit the build came from: "tovrin 0.4.0
// (abc1234)\n", "tovrin 0.4.0 (abc1234-dirty)\n". Which commit is the build's
// own, and tests/release/check-version.sh holds it to the source tree.
bool isVersionLine(const std::string& text) {
  const std::string name = std::string("tovrin ") + TOVRIN_VERSION;
  if (text.compare(0, name.size(), name) != 0) return false;
  const std::string rest = text.substr(name.size());
  if (rest == "\n") return true;
  if (rest.size() < 11 || rest.compare(0, 2, " (") != 0) return false;
  const std::string commit = rest.substr(2, 7);
  if (commit.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
  const std::string end = rest.substr(9);
  return end == ")\n" || end == "-dirty)\n";
}

bool printedAsExpected(const CommandLineCase& c, const std::string& text) {
  switch (c.printed) {
    case Printed::Help:
      return text.rfind("Usage: tovrin [-h | --help | -V | --version]\n", 0) == 0;
    case Printed::Version:
      return isVersionLine(text);
    case Printed::UsageError:
      return text == "tovrin: unexpected argument " + c.named +
                         " (usage: tovrin [--help | --version]); nothing was started\n";
  }
  return false;
}

const CommandLineCase kCommandLines[] = {
    {"Help", {"--help"}, 0, Printed::Help, ""},
    {"ShortHelp", {"-h"}, 0, Printed::Help, ""},
    {"Version", {"--version"}, 0, Printed::Version, ""},
    {"ShortVersion", {"-V"}, 0, Printed::Version, ""},
    {"UnknownOption", {"--config"}, 2, Printed::UsageError, "--config"},
    {"AFileName", {"tovrin.json"}, 2, Printed::UsageError, "tovrin.json"},
    {"EmptyArgument", {""}, 2, Printed::UsageError, ""},
    {"VersionWithMore", {"--version", "now"}, 2, Printed::UsageError, "now"},
    {"HelpAfterAnother", {"-x", "--help"}, 2, Printed::UsageError, "-x"},
    // Nothing of an argument acts on the terminal that shows the error, and its
    // bytes read back from it.
    {"EscapeSequence", {"\x1b[2J"}, 2, Printed::UsageError, "\\x1b[2J"},
    {"ControlBytesAndC1", {"a\tb\r\xc2\x9b"}, 2, Printed::UsageError, "a\\x09b\\x0d\\xc2\\x9b"},
    {"NotUtf8AndBackslash", {"\xff\\"}, 2, Printed::UsageError, "\\xff\\\\"},
    {"Utf8StaysAsItIs", {"pr\xc3\xa9set"}, 2, Printed::UsageError, "pr\xc3\xa9set"},
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// Printed or refused before the program loads its presets or connects: a camera
// listening sees no connection, and the log holds nothing of a run.
TEST_P(CommandLine, PrintsOrRefusesWithoutTouchingTheCamera) {
  REQUIRE_PRIVATE_WORLD();
  const CommandLineCase& c = GetParam();
  const int listener = listenOnLoopback(7878);
  ASSERT_GE(listener, 0);
  ProgramRun run;
  ASSERT_TRUE(ProgramStart().config(sampleConfig()).arguments(c.arguments).in(run));
  ASSERT_TRUE(run.program.waitForExit(scaledMs(5000))) << run.program.output();
  EXPECT_EQ(run.program.exitCode(), c.status) << run.program.output();
  EXPECT_TRUE(printedAsExpected(c, run.program.text())) << run.program.text();
  EXPECT_EQ(countOf(run.program.lines(), "SUCCESS"), 0) << run.program.output();
  // A connection made and closed again would still wait here to be accepted.
  const int connection = acceptWithin(listener, 0);
  EXPECT_LT(connection, 0) << "the program connected";
  if (connection >= 0) close(connection);
  close(listener);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine, ::testing::ValuesIn(kCommandLines),
                         [](const ::testing::TestParamInfo<CommandLineCase>& info) {
                           return std::string(info.param.name);
                         });

// The line a second start exits with while the program runs as process `pid`.
::testing::AssertionResult refusedForRunning(const std::vector<std::string>& lines, pid_t pid) {
  const std::string start =
      "tovrin: another tovrin is already running (process " + std::to_string(pid) + ", ";
  const std::string end = "); this one exits unconnected";
  if (lines.size() == 1 && lines[0].compare(0, start.size(), start) == 0 &&
      lines[0].size() > start.size() + end.size() &&
      lines[0].compare(lines[0].size() - end.size(), end.size(), end) == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "not refused for process " << pid << ":\n"
                                       << (lines.empty() ? "" : lines[0]);
}

// How the second program is started while the first runs.
struct SecondStart {
  const char* name;
  // Whether it is another copy of the file, in a folder of its own, or the
  // first one's file started from another working folder.
  bool anotherCopy;
};

class SecondInstance : public ::testing::TestWithParam<SecondStart> {};

TEST_P(SecondInstance, ExitsAtOnceAndLeavesTheFirstAlone) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun first;
  ASSERT_TRUE(ProgramStart()
                  .config(sampleConfig())
                  .simulator("wait 2500\ndouble\nwait 600\nclose\n", {"--mode", "record"})
                  .in(first));
  ASSERT_TRUE(first.program.waitForLine(" GOT A TOKEN!!! 1", scaledMs(5000))) << describeRun(first);

  ProgramRun second;
  TempFolder elsewhere;
  ProgramStart secondStart;
  secondStart.config(sampleConfig());
  if (!GetParam().anotherCopy) secondStart.installed(first.exe).from(elsewhere.path());
  ASSERT_TRUE(secondStart.in(second));
  ASSERT_TRUE(second.program.waitForExit(scaledMs(5000))) << second.program.output();
  EXPECT_EQ(second.program.exitCode(), 1) << second.program.output();
  EXPECT_TRUE(refusedForRunning(second.program.lines(), first.program.pid()));

  ASSERT_TRUE(finishRun(first, scaledMs(10000)));
  EXPECT_TRUE(first.program.exitedWith(0)) << describeRun(first);
  // One connection, one session, and the first program's double switch still
  // stepped its preset on.
  const std::vector<TimelineEntry> timeline = first.timeline();
  EXPECT_EQ(entriesOfKind(timeline, "connected").size(), 1u) << describeRun(first);
  const std::vector<std::string> lines = first.program.lines();
  EXPECT_EQ(countOf(lines, " GOT A TOKEN!!! 1"), 1) << describeRun(first);
  EXPECT_TRUE(linesStartingWith(lines, {"CLIENT DISCONNECTED", "TOKEN INVALID"}).empty())
      << describeRun(first);
  EXPECT_EQ(
      linesStartingWith(lines, {"Switching "}),
      (std::vector<std::string>{"Switching record to: video", "Switching record to: slow motion"}))
      << describeRun(first);

  // The first one's end frees the way: a program started now runs (and, with
  // no camera left, ends as it does without one).
  ProgramRun after;
  ASSERT_TRUE(ProgramStart().config(sampleConfig()).in(after));
  ASSERT_TRUE(after.program.waitForExit(scaledMs(5000))) << after.program.output();
  EXPECT_TRUE(after.program.exitedWith(0)) << after.program.output();
  EXPECT_EQ(lastLines(after.program.lines(), 2),
            (std::vector<std::string>{"ERROR connecting", "Could not connect: Connection refused"}))
      << after.program.output();
}

INSTANTIATE_TEST_SUITE_P(StartedWhileOneRuns, SecondInstance,
                         ::testing::Values(SecondStart{"AnotherCopyInAnotherFolder", true},
                                           SecondStart{"TheSameFileFromAnotherFolder", false}),
                         [](const ::testing::TestParamInfo<SecondStart>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

}  // namespace tovrin
