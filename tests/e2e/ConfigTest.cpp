// The configuration file as the real executable finds it: beside the binary,
// through /proc/self/exe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/Handshake.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"

namespace tovrin {

namespace {

// Without a configuration the program still holds a session: token, system mode,
// and clicks that find no preset to apply.
TEST(Config, MissingFileStillTalksToTheCameraWithNoPresets) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .simulator("wait 300\nswitch capture\nwait 700\ndouble\nwait 300\nclose\n",
                             {"--mode", "record"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  const std::vector<std::string> lines = session.program.lines();
  ASSERT_GE(lines.size(), 3u) << describeRun(session);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"ERROR LOADING: ", "null", ""}));
  EXPECT_EQ(linesStartingWith(lines, {"Switching ", "single click!"}),
            std::vector<std::string>{"single click!"})
      << describeRun(session);
  // Nothing but the opening goes out.
  const std::vector<std::string> received = textsOf(entriesOfKind(session.timeline(), "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 1, opening)) << describeRun(session);
  EXPECT_EQ(afterHandshake(received, opening), std::vector<std::string>{}) << describeRun(session);
}

std::string namedPreset(const std::string& name) {
  return R"({ "record": { "modes": [ { "name": ")" + name + R"(" } ] } })";
}

// Started through a symbolic link, the program reads the file beside the real
// binary, not the one beside the link.
TEST(Config, SymlinkedExecutableFindsTheFileBesideItsTarget) {
  REQUIRE_PRIVATE_WORLD();
  TempFolder realDir;
  const std::string real = installProgram(realDir, namedPreset("beside the binary"));
  ASSERT_FALSE(real.empty()) << "cannot copy " << exeUnderTest();
  ProgramRun session;
  const std::string link = session.dir.file("tovrin");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  ASSERT_TRUE(writeFile(session.dir.file("tovrin.json"), namedPreset("beside the link")));

  ASSERT_TRUE(ProgramStart()
                  .installed(link)
                  .simulator("wait 300\nclose\n", {"--mode", "record"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);
  const std::vector<std::string> lines = session.program.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "SUCCESS");
  EXPECT_EQ(linesStartingWith(lines, {"Switching "}),
            std::vector<std::string>{"Switching record to: beside the binary"})
      << describeRun(session);
}

// A number too small for a double goes out as the nearest one, zero or
// subnormal, and the file loads: the camera builds' C++ library reads it as the
// desk's does.
TEST(Config, NumbersTooSmallForADoubleAreSentAsTheNearestOne) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config("{ \"record\": { \"modes\": [ { \"messages\": [\n"
                          "  { \"msg_id\": 2, \"param\": [1e-400, -1e-400, 1e-310] } ] } ] } }\n")
                  .simulator("wait 400\nclose\n", {"--mode", "record", "--token", "7"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);
  const std::vector<std::string> received = textsOf(entriesOfKind(session.timeline(), "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 7, opening)) << describeRun(session);
  EXPECT_EQ(
      afterHandshake(received, opening),
      std::vector<std::string>{
          R"({   "msg_id" : 2,   "param" : [ 0.0, -0.0, 9.9999999999999694e-311 ],   "token" : )" +
          std::to_string(opening.token) + "}"})
      << describeRun(session);
}

// Comments are allowed wherever white space may stand and never reach the camera;
// a byte-order mark some editors write is skipped. Each row's record preset must
// load and send exactly one message, as written without its comments.
struct CommentedFileCase {
  const char* name;
  const char* config;
};

void PrintTo(const CommentedFileCase& c, std::ostream* out) { *out << c.name; }

class CommentedFile : public ::testing::TestWithParam<CommentedFileCase> {};

TEST_P(CommentedFile, LoadsAndSendsTheMessageWithoutComments) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(std::string(GetParam().config))
                  .simulator("wait 400\nclose\n", {"--mode", "record", "--token", "7"})
                  .in(session));
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeRun(session);

  const std::vector<std::string> lines = session.program.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "SUCCESS") << describeRun(session);
  // Every comment in the rows says NOTE; the name's slashes are text, and logged.
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("NOTE"), std::string::npos) << "a comment is logged: " << line;
  }
  const std::vector<std::string> received = textsOf(entriesOfKind(session.timeline(), "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 7, opening)) << describeRun(session);
  EXPECT_EQ(afterHandshake(received, opening),
            std::vector<std::string>{
                R"({   "msg_id" : 2,   "param" : "1920x1080 30P",   "token" : )" +
                std::to_string(opening.token) + R"(,   "type" : "video_resolution"})"})
      << describeRun(session);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, CommentedFile,
    ::testing::Values(
        CommentedFileCase{"CommentAfterAMember",
                          "{ \"record\": { \"modes\": [ { \"messages\": [\n"
                          "  { \"msg_id\": 2, \"type\": \"video_resolution\", // NOTE 1080p at 30\n"
                          "    \"param\": \"1920x1080 30P\" } ] } ] } }\n"},
        CommentedFileCase{"CommentBeforeAMessage",
                          "{ \"record\": { \"modes\": [ { \"messages\": [ /* NOTE 1080p */\n"
                          "  { \"msg_id\": 2, \"type\": \"video_resolution\", \"param\": "
                          "\"1920x1080 30P\" } // NOTE last\n"
                          "] } ] } }\n"},
        CommentedFileCase{"CommentInAnEmptyArray",
                          "{ \"record\": { \"modes\": [ { \"leds\": [ // NOTE none yet\n"
                          "  ],\n"
                          "  \"messages\": [ { \"msg_id\": 2, \"type\": \"video_resolution\", "
                          "\"param\": \"1920x1080 30P\" } ] } ] } }\n"},
        CommentedFileCase{"CommentBetweenANameAndItsColon",
                          "{ \"record\" /* NOTE */ : { \"modes\" // NOTE presets\n"
                          "  : [ { \"messages\": [ { \"msg_id\": 2, \"type\": "
                          "\"video_resolution\", \"param\": \"1920x1080 30P\" } ] } ] } }\n"},
        CommentedFileCase{"SlashesInsideAStringAreText",
                          "{ \"record\": { \"modes\": [ { \"name\": \"a // b /* c\", \"messages\": "
                          "[ { \"msg_id\": 2, \"type\": \"video_resolution\", \"param\": "
                          "\"1920x1080 30P\" } ] } ] } }\n"},
        CommentedFileCase{
            "ByteOrderMark",
            "\xEF\xBB\xBF{ \"record\": { \"modes\": [ { \"messages\": [ { \"msg_id\": "
            "2, \"type\": \"video_resolution\", \"param\": \"1920x1080 30P\" } ] } ] "
            "} }\n"}),
    [](const ::testing::TestParamInfo<CommentedFileCase>& info) { return info.param.name; });

}  // namespace

}  // namespace tovrin
