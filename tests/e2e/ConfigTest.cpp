// The configuration file as the real executable finds it: beside the binary,
// through /proc/self/exe.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/LogLines.h"
#include "tests/support/Opening.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Session.h"

namespace {

// Without a configuration the program still holds a session: token, system mode,
// and clicks that find no preset to apply.
TEST(Config, MissingFileStillTalksToTheCameraWithNoPresets) {
  REQUIRE_PRIVATE_WORLD();
  Session session;
  ASSERT_TRUE(startSession(session, std::nullopt,
                           "wait 300\nswitch capture\nwait 700\ndouble\nwait 300\nclose\n",
                           {"--mode", "record"}));
  ASSERT_TRUE(finishSession(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeSession(session);

  const std::vector<std::string> lines = session.program.lines();
  ASSERT_GE(lines.size(), 3u) << describeSession(session);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"ERROR LOADING: ", "null", ""}));
  EXPECT_EQ(linesStartingWith(lines, {"Switching ", "single click!"}),
            std::vector<std::string>{"single click!"})
      << describeSession(session);
  // Nothing but the opening goes out.
  const std::vector<std::string> received = textsOf(entriesOfKind(session.timeline(), "recv"));
  Opening opening;
  ASSERT_TRUE(readOpening(received, 1, opening)) << describeSession(session);
  EXPECT_EQ(afterOpening(received, opening), std::vector<std::string>{})
      << describeSession(session);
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
  Session session;
  const std::string link = session.dir.file("tovrin");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  ASSERT_TRUE(writeFile(session.dir.file("tovrin.json"), namedPreset("beside the link")));

  ASSERT_TRUE(startSessionWith(session, link, "wait 300\nclose\n", {"--mode", "record"}));
  ASSERT_TRUE(finishSession(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeSession(session);
  const std::vector<std::string> lines = session.program.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "SUCCESS");
  EXPECT_EQ(linesStartingWith(lines, {"Switching "}),
            std::vector<std::string>{"Switching record to: beside the binary"})
      << describeSession(session);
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
  Session session;
  ASSERT_TRUE(startSession(session, std::string(GetParam().config), "wait 400\nclose\n",
                           {"--mode", "record", "--token", "7"}));
  ASSERT_TRUE(finishSession(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << describeSession(session);

  const std::vector<std::string> lines = session.program.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "SUCCESS") << describeSession(session);
  // Every comment in the rows says NOTE; the name's slashes are text, and logged.
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("NOTE"), std::string::npos) << "a comment is logged: " << line;
  }
  const std::vector<std::string> received = textsOf(entriesOfKind(session.timeline(), "recv"));
  Opening opening;
  ASSERT_TRUE(readOpening(received, 7, opening)) << describeSession(session);
  EXPECT_EQ(afterOpening(received, opening),
            std::vector<std::string>{R"({   "msg_id" : 2,   "param" : "1920x1080 30P",   "token" : )" +
                                     std::to_string(opening.token) +
                                     R"(,   "type" : "video_resolution"})"})
      << describeSession(session);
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
        CommentedFileCase{"ByteOrderMark",
                          "\xEF\xBB\xBF{ \"record\": { \"modes\": [ { \"messages\": [ { \"msg_id\": "
                          "2, \"type\": \"video_resolution\", \"param\": \"1920x1080 30P\" } ] } ] "
                          "} }\n"}),
    [](const ::testing::TestParamInfo<CommentedFileCase>& info) { return info.param.name; });

}  // namespace
