// The simulator's command line read in-process: the forms a user may type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sim/Options.h"

namespace tovrin::sim {
namespace {

// Builds an argument vector as main would receive it, with the program name first. The words are
// taken by value because argv needs writable characters, and the insertion comes before any
// pointer is taken, since growing the vector could invalidate them. The closing null is not
// counted in argc.
bool parse(std::vector<std::string> words, Options& options, std::string& problem) {
  words.insert(words.begin(), "tovrin-sim");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  return parseOptions(static_cast<int>(words.size()), argv.data(), options, problem);
}

TEST(SimOptions, EveryFormOfAnOptionMeansTheSame) {
  // The program starts after --run, -r or --, or at the first word that is no option; the -x
  // behind it is never read as the simulator's. The last form relies on no other long option
  // starting with scr or tok.
  const std::vector<std::vector<std::string>> forms = {
      {"--script", "a.sim", "--token", "5", "--run", "prog", "-x"},
      {"--script=a.sim", "--token=5", "prog", "-x"},
      {"-s", "a.sim", "-t5", "--", "prog", "-x"},
      {"-t", "5", "-sa.sim", "-r", "prog", "-x"},
      {"--scr=a.sim", "--tok", "5", "prog", "-x"},  // unique abbreviations
  };
  for (const auto& form : forms) {
    // Fresh options for each form, so a value left by an earlier one cannot hide a failure.
    Options options;
    std::string problem;
    ASSERT_TRUE(parse(form, options, problem)) << form[0] << ": " << problem;
    EXPECT_EQ(options.scriptPath.value_or(""), "a.sim") << form[0];
    EXPECT_EQ(options.firstToken, 5) << form[0];
    EXPECT_EQ(options.run, (std::vector<std::string>{"prog", "-x"})) << form[0];
  }
}

// The program's own arguments are its own, whatever they look like.
TEST(SimOptions, OptionsEndAtThePrograms) {
  Options options;
  std::string problem;
  // Only -l precedes prog, so it alone is the simulator's; even the later -- is passed on as an
  // argument.
  ASSERT_TRUE(parse({"-l", "prog", "--script", "x", "--", "-h"}, options, problem)) << problem;
  EXPECT_TRUE(options.fullLog);
  EXPECT_FALSE(options.scriptPath);
  EXPECT_FALSE(options.help);
  EXPECT_EQ(options.run, (std::vector<std::string>{"prog", "--script", "x", "--", "-h"}));

  Options dashed;
  // The word after --run is the program even when it begins with dashes.
  ASSERT_TRUE(parse({"--run", "--odd-name"}, dashed, problem)) << problem;
  EXPECT_EQ(dashed.run, (std::vector<std::string>{"--odd-name"}));
}

TEST(SimOptions, ConfigModeGpioSvgAndLog) {
  Options options;
  std::string problem;
  // A lone - is kept as the script path rather than taken for an option or the program.
  ASSERT_TRUE(parse({"-c", "my.json", "-m", "record", "-g", "pins", "--svg=t.svg", "-s", "-", "-l"},
                    options, problem))
      << problem;
  EXPECT_EQ(options.configPath.value_or(""), "my.json");
  EXPECT_EQ(options.mode, CameraMode::Record);
  EXPECT_EQ(options.gpioPath.value_or(""), "pins");
  EXPECT_EQ(options.svgPath.value_or(""), "t.svg");
  EXPECT_EQ(options.scriptPath.value_or(""), "-");
  EXPECT_TRUE(options.fullLog);
  EXPECT_TRUE(options.run.empty());
}

// Unset, both leave the choice to the camera's document.
TEST(SimOptions, HowTheCameraSharesItsSessionAndWritesItsReplies) {
  Options unset;
  std::string problem;
  ASSERT_TRUE(parse({"-s", "a.sim"}, unset, problem)) << problem;
  EXPECT_FALSE(unset.reading);
  EXPECT_FALSE(unset.replies);
  Options options;
  ASSERT_TRUE(parse({"--other-client", "refusal", "--replies=compact"}, options, problem))
      << problem;
  EXPECT_EQ(options.reading, SessionReading::Refusal);
  EXPECT_EQ(options.replies, ReplyStyle::Compact);
  // Parsing into the same options again must replace the values set above.
  ASSERT_TRUE(parse({"--other-client=question", "--replies", "firmware"}, options, problem))
      << problem;
  EXPECT_EQ(options.reading, SessionReading::Question);
  EXPECT_EQ(options.replies, ReplyStyle::Firmware);
}

}  // namespace
}  // namespace tovrin::sim
