// Configuration files that cannot be read or that the reader must refuse: the
// program reports "ERROR LOADING: " with a null value and goes on with no presets.
// (Run as root, a mode-000 file is still readable, so unreadable here means a
// directory, a dangling link or a link loop.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/Handshake.h"
#include "tests/support/LogEndings.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"
#include "tests/support/TempFolder.h"

namespace tovrin {

namespace {

struct BadConfig {
  const char* name;
  // Puts it in place at `path`, the tovrin.json beside the program.
  std::function<bool(const std::string& path)> make;
};

class UnloadableConfig : public ::testing::TestWithParam<BadConfig> {};

TEST_P(UnloadableConfig, ReportsNullAndRunsWithNoPresets) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun session;
  // The broken file is there before the program; the copy brings none of its own.
  ASSERT_TRUE(GetParam().make(session.dir.file("tovrin.json")));
  ASSERT_TRUE(ProgramStart()
                  .simulator("wait 300\nswitch record\nwait 800\nclose\n", {"--mode", "record"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(10000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  const std::vector<std::string> lines = session.program.lines();
  ASSERT_GE(lines.size(), 3u) << describeRun(session);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"ERROR LOADING: ", "null", ""}))
      << describeRun(session);
  // It talks to the camera as usual, with nothing to apply.
  const std::vector<std::string> received = textsOf(entriesOfKind(session.timeline(), "recv"));
  ASSERT_FALSE(received.empty()) << describeRun(session);
  EXPECT_EQ(received.front(), kTokenRequestWire) << describeRun(session);
  EXPECT_TRUE(containsInOrder(lines, {" GOT A TOKEN!!! 1", "single click!"}))
      << describeRun(session);
  EXPECT_TRUE(linesStartingWith(lines, {"Switching "}).empty()) << describeRun(session);
  EXPECT_EQ(lastLines(lines, 3), closedByCameraTail()) << describeRun(session);
}

INSTANTIATE_TEST_SUITE_P(
    InPlaceOfTheFile, UnloadableConfig,
    ::testing::Values(
        BadConfig{"Directory",
                  [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }},
        BadConfig{"DanglingLink",
                  [](const std::string& path) {
                    return symlink((path + ".missing").c_str(), path.c_str()) == 0;
                  }},
        BadConfig{"LinkLoop",
                  [](const std::string& path) { return symlink(path.c_str(), path.c_str()) == 0; }},
        // Ten mebibytes of arrays in arrays: far deeper than the reader can go.
        BadConfig{"TenMebibytesOfNestedArrays",
                  [](const std::string& path) {
                    const std::size_t half = 5 * 1024 * 1024;
                    return writeFile(path, std::string(half, '[') + std::string(half, ']'));
                  }}),
    [](const ::testing::TestParamInfo<BadConfig>& info) { return info.param.name; });

}  // namespace

}  // namespace tovrin
