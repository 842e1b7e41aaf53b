// Loading tovrin.json from beside the real executable. Each run is a copy of the
// program in a folder of its own, in a private network namespace, where nothing
// listens on the camera's port: it prints its configuration lines, then that it
// could not connect, and exits.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "presets/ConfigLoader.h"
#include "tests/support/Files.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/TempFolder.h"

namespace tovrin {

namespace {

// A copy of the program in `folder`, with no tovrin.json yet.
std::string installProgram(const TempFolder& folder) {
  const std::string copy = tovrin::installProgram(folder, std::nullopt);
  EXPECT_FALSE(copy.empty()) << "cannot copy " << exeUnderTest();
  return copy;
}

struct Finished {
  std::string output;  // standard output and standard error together
  int exitCode = -1;
};

// Runs `program` from "/", so that only the folder of the executable can supply
// the configuration.
Finished runWithoutNetwork(const std::string& program) {
  ProgramRun child;
  Finished run;
  if (!ProgramStart().installed(program).from("/").in(child)) return run;
  if (child.program.waitForExit(30000)) run.exitCode = child.program.exitCode();
  run.output = child.program.output();
  return run;
}

struct LoadCase {
  const char* what;
  const char* file;    // nullptr: no tovrin.json at all
  std::string output;  // before the lines of the connection that fails
};

const char kNotConnected[] = "ERROR connecting\nCould not connect: Connection refused\n";

void expectLoad(const LoadCase& loadCase) {
  SCOPED_TRACE(loadCase.what);
  TempFolder folder;
  const std::string program = installProgram(folder);
  if (loadCase.file) writeFile(folder.file("tovrin.json"), loadCase.file);
  const Finished run = runWithoutNetwork(program);
  EXPECT_EQ(run.output, loadCase.output + kNotConnected);
  EXPECT_EQ(run.exitCode, 0);
}

std::string deepArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ConfigFile, IsLoadedFromBesideTheExecutable) {
  REQUIRE_PRIVATE_NETWORK();
  const std::string deep = deepArrays(5000);
  const std::string mostBytes = "\"" + std::string(kLargestLoadedConfigBytes - 2, 'x') + "\"";
  const std::string tooLarge = mostBytes + " ";
  // An array and its elements: the most values, and one more.
  std::string elements = "0";
  for (std::size_t i = 2; i < kMostConfigValues; ++i) elements += ",0";
  const std::string atLimit = "[" + elements + "]";
  const std::string tooMany = "[" + elements + ",0]";
  // A long array is logged an element a line.
  std::string atLimitLogged = "[\n";
  for (std::size_t i = 2; i < kMostConfigValues; ++i) atLimitLogged += "   0,\n";
  atLimitLogged += "   0\n]\n";
  const LoadCase cases[] = {
      {"a file with comments loads and is logged without them",
       "// presets\n"
       "{\n"
       "  /* none yet */\n"
       "  \"record\": { \"modes\": [] } // trailing\n"
       "}\n",
       "SUCCESS\n"
       "{\n"
       "   \"record\" : {\n"
       "      \"modes\" : []\n"
       "   }\n"
       "}\n"
       "\n"},
      {"a byte-order mark and nothing else is an empty file", "\xEF\xBB\xBF",
       "ERROR LOADING: \nnull\n\n"},
      {"an empty object loads", "{}", "SUCCESS\n{}\n\n"},
      {"a syntax error shows the value as far as it was read",
       R"({ "record": { "modes": [ { "name": "a" } ] }, "capture": x })",
       "ERROR LOADING: \n"
       "{\n"
       "   \"capture\" : null,\n"
       "   \"record\" : {\n"
       "      \"modes\" : [\n"
       "         {\n"
       "            \"name\" : \"a\"\n"
       "         }\n"
       "      ]\n"
       "   }\n"
       "}\n"
       "\n"},
      {"a missing file is null", nullptr, "ERROR LOADING: \nnull\n\n"},
      {"an empty file is null", "", "ERROR LOADING: \nnull\n\n"},
      {"a top level that is not an object loads", "[1, 2]", "SUCCESS\n[ 1, 2 ]\n\n"},
      {"a number at the top loads", "42", "SUCCESS\n42\n\n"},
      {"a mode entry of the wrong kind loads", R"({ "record": 5, "capture": { "modes": "none" } })",
       "SUCCESS\n"
       "{\n"
       "   \"capture\" : {\n"
       "      \"modes\" : \"none\"\n"
       "   },\n"
       "   \"record\" : 5\n"
       "}\n"
       "\n"},
      {"a file nested past the reader's limit is refused", deep.c_str(),
       "ERROR LOADING: \nnull\n\n"},
      {"a file of the most values the program reads is loaded", atLimit.c_str(),
       "SUCCESS\n" + atLimitLogged + "\n"},
      {"a file of the most bytes the program reads is loaded", mostBytes.c_str(),
       "SUCCESS\n" + mostBytes + "\n\n"},
      {"a byte more is not read", tooLarge.c_str(),
       "ERROR LOADING: \nnull\n\ntovrin.json is larger than 4194304 bytes: not loaded\n"},
      {"one value more is not read", tooMany.c_str(),
       "ERROR LOADING: \nnull\n\ntovrin.json holds more than 65536 values: not loaded\n"},
  };
  for (const LoadCase& loadCase : cases) expectLoad(loadCase);
}

TEST(ConfigFile, CommentInTheInnermostOfDeepArraysAddsNoLevel) {
  REQUIRE_PRIVATE_NETWORK();
  // The reader alone reads a value inside "[ /* */ ]", one level past its limit
  // with only 1000 arrays; with comments blanked it is the empty array it looks like.
  TempFolder folder;
  const std::string program = installProgram(folder);
  writeFile(folder.file("tovrin.json"), deepArrays(1000));
  const Finished plain = runWithoutNetwork(program);
  writeFile(folder.file("tovrin.json"), std::string(1000, '[') + "/* */" + std::string(1000, ']'));
  const Finished commented = runWithoutNetwork(program);
  EXPECT_EQ(0u, plain.output.rfind("SUCCESS\n", 0));
  EXPECT_EQ(commented.output, plain.output);
  EXPECT_EQ(commented.exitCode, 0);
}

// The styled form indents every level: unbounded, 990 levels in a 6 KB file
// made a 3 MB log line. What nests past what the program keeps is left out before
// anything is logged, whether the file loads or not; only of a file that loaded
// does the log say so, since of one that did not nothing at all is kept.
TEST(ConfigFile, WhatNestsTooDeepIsLeftOutBeforeItIsLogged) {
  REQUIRE_PRIVATE_NETWORK();
  const std::string deep = std::string(990, '[') + "1" + std::string(990, ']');
  const std::string deepValuesNote = "Left out, nested deeper than 13 levels: 1 values";
  const struct {
    const char* what;
    std::string file;
    const char* status;
    std::vector<std::string> notes;
    std::vector<std::string> absent;
  } cases[] = {
      {"a deep message",
       R"({"record": {"modes": [{"name": "v", "messages": [{"msg_id": 2}, {"p": )" + deep +
           "}]}]}}",
       "SUCCESS",
       {"Message 1 of preset 0 of record nests deeper than 8 levels: left out, never sent"},
       {}},
      {"a deep member the program ignores",
       R"({"record": {"notes": )" + deep + "}}",
       "SUCCESS",
       {deepValuesNote},
       {}},
      {"a file that does not load",
       R"({"record": )" + deep + R"(, "capture": x})",
       "ERROR LOADING: ",
       {},
       {deepValuesNote}},
      {"a file with a deep message that does not load",
       R"({"record": {"modes": [{"name": "v", "messages": [{"p": )" + deep + "}]}]}, x}",
       "ERROR LOADING: ",
       {},
       {"Message 0 of preset 0 of record nests deeper than 8 levels: left out, never sent"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string program = installProgram(folder);
    writeFile(folder.file("tovrin.json"), c.file);
    const Finished run = runWithoutNetwork(program);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(0u, run.output.rfind(std::string(c.status) + "\n", 0)) << run.output.substr(0, 200);
    for (const std::string& note : c.notes) {
      EXPECT_NE(run.output.find("\n" + note + "\n"), std::string::npos)
          << run.output.substr(0, 2000);
    }
    for (const std::string& note : c.absent) {
      EXPECT_EQ(run.output.find(note), std::string::npos) << run.output.substr(0, 2000);
    }
    EXPECT_LT(run.output.size(), c.file.size()) << "the log outgrew the file";
  }
}

TEST(ConfigFile, ProgramStartedThroughALinkReadsTheFileBesideItsTarget) {
  REQUIRE_PRIVATE_NETWORK();
  TempFolder real;
  TempFolder linked;
  const std::string program = installProgram(real);
  writeFile(real.file("tovrin.json"), R"({ "beside": "target" })");
  writeFile(linked.file("tovrin.json"), R"({ "beside": "link" })");
  const std::string link = linked.file("tovrin");
  ASSERT_EQ(symlink(program.c_str(), link.c_str()), 0);
  const Finished run = runWithoutNetwork(link);
  EXPECT_EQ(run.output,
            std::string("SUCCESS\n{\n   \"beside\" : \"target\"\n}\n\n") + kNotConnected);
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace

}  // namespace tovrin
