#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tools/sim/camera/Script.h"

namespace tovrin::sim {
namespace {

// Puts the errors one to a line for a failure message, with "script" in the place of a file name.
// A script without errors gives an empty string.
std::string describe(const ParsedScript& script) {
  std::string text;
  for (const ScriptProblem& problem : script.errors) {
    text += formatScriptProblem("script", problem, "error") + "\n";
  }
  return text;
}

TEST(Script, ReadsEveryCommandWithItsArguments) {
  const ParsedScript script = parseScript(
      "# a session\n"
      "\n"
      "wait 1000\n"
      "  switch record   # indented, with a comment\n"
      "double\n"
      "double 250\n"
      "disconnect\n"
      "mode capture\n"
      "send {\"msg_id\":7,\"type\":\"#not a comment\"}  \n"
      "wait 0\r\n"
      "close\n");
  ASSERT_TRUE(script.errors.empty());
  const std::vector<ScriptCommand>& c = script.commands;
  // An ASSERT, because the lines below index up to c[8] and a shorter vector would be read past
  // its end.
  ASSERT_EQ(c.size(), 9u);

  EXPECT_EQ(c[0].kind, CommandKind::Wait);
  EXPECT_EQ(c[0].ms, 1000);
  EXPECT_EQ(c[0].lineNumber, 3);
  EXPECT_EQ(c[1].kind, CommandKind::Switch);
  EXPECT_EQ(c[1].mode, CameraMode::Record);
  EXPECT_EQ(c[2].kind, CommandKind::Double);
  // A bare "double" takes the default gap. The test names the constant, so a change of the default
  // needs no change here.
  EXPECT_EQ(c[2].ms, kDefaultDoubleGapMs);
  EXPECT_EQ(c[3].kind, CommandKind::Double);
  EXPECT_EQ(c[3].ms, 250);
  EXPECT_EQ(c[4].kind, CommandKind::Disconnect);
  EXPECT_EQ(c[5].kind, CommandKind::SetMode);
  EXPECT_EQ(c[5].mode, CameraMode::Capture);
  EXPECT_EQ(c[6].kind, CommandKind::Send);
  // The rest of the line as it stands: '#' and trailing blanks included.
  EXPECT_EQ(c[6].text, "{\"msg_id\":7,\"type\":\"#not a comment\"}  ");
  EXPECT_EQ(c[7].kind, CommandKind::Wait);
  // Zero is the low end of the range and a valid wait. The line ends in "\r\n", so this also shows
  // that the carriage return is not taken as part of the number.
  EXPECT_EQ(c[7].ms, 0);
  EXPECT_EQ(c[8].kind, CommandKind::Close);
  EXPECT_EQ(c[8].lineNumber, 11);
}

TEST(Script, ClientAndNotifyCommandsCarryWhatTheCameraDoesOnItsOwn) {
  const ParsedScript script = parseScript(
      "client take\n"
      "notify battery 81\n"
      "notify wifi_will_shutdown   # no param\n"
      "notify video_record_complete /tmp/DCIM/100MEDIA/a b.mp4\n"
      "client leave\n"
      "client ask\n"
      "client ignore\n"
      "client answer\n"
      "client send {\"msg_id\":2,  \"type\":\"osd_enable\", \"param\":\"on\"}  # its own\n");
  ASSERT_TRUE(script.errors.empty()) << describe(script);
  const std::vector<ScriptCommand>& c = script.commands;
  ASSERT_EQ(c.size(), 9u);
  EXPECT_EQ(c[0].kind, CommandKind::Client);
  EXPECT_EQ(c[1].kind, CommandKind::Notify);
  EXPECT_EQ(c[1].text, "battery");
  EXPECT_EQ(c[1].param, "81");
  EXPECT_EQ(c[2].text, "wifi_will_shutdown");
  EXPECT_EQ(c[2].param, "");
  EXPECT_EQ(c[3].param, "/tmp/DCIM/100MEDIA/a b.mp4");
  EXPECT_EQ(c[4].kind, CommandKind::Client);
  const ClientAction actions[] = {ClientAction::Take,   ClientAction::Leave,  ClientAction::Ask,
                                  ClientAction::Ignore, ClientAction::Answer, ClientAction::Send};
  const std::size_t at[] = {0, 4, 5, 6, 7, 8};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(c[at[i]].kind, CommandKind::Client) << i;
    EXPECT_EQ(c[at[i]].client, actions[i]) << i;
  }
  // Its words joined by one space; the comment left out.
  EXPECT_EQ(c[8].text, R"({"msg_id":2, "type":"osd_enable", "param":"on"})");
}

// The text of a send is not checked as JSON, so a script can send broken messages on purpose. It
// starts after the one blank that separates it: of the three blanks before "}{" the first is
// dropped and two stay. A command word such as "reset" is plain text there.
TEST(Script, SendKeepsGarbageAndPartialMessagesAsTheyAre) {
  const ParsedScript script = parseScript("send {\"msg_id\":\nsend   }{ \\\"x\nsend reset\n");
  ASSERT_TRUE(script.errors.empty());
  ASSERT_EQ(script.commands.size(), 3u);
  EXPECT_EQ(script.commands[0].text, "{\"msg_id\":");
  EXPECT_EQ(script.commands[1].text, "  }{ \\\"x");
  EXPECT_EQ(script.commands[2].text, "reset");
}

TEST(Script, EmptyOrCommentOnlyScriptHasNoCommands) {
  // The cases are no text at all, bare line ends, and comments with and without indentation next
  // to a line that holds a tab.
  for (const char* text : {"", "\n\n", "# only\n   # comments\n\t\n"}) {
    const ParsedScript script = parseScript(text);
    EXPECT_TRUE(script.errors.empty()) << text;
    EXPECT_TRUE(script.commands.empty()) << text;
  }
}

// Every byte the C locale calls white space is blank on its own and separates
// words; every other byte is neither. A form feed alone on a line once crashed.
TEST(Script, WhiteSpaceIsTheCLocalesForBlankLinesAndBetweenWords) {
  for (int byte = 1; byte < 256; ++byte) {
    // Where char is signed, byte 200 becomes -56 here. That is why std::isspace below is given
    // `byte` and not `c`: it takes values of unsigned char or EOF, and other negative values are
    // undefined.
    const char c = static_cast<char>(byte);
    if (c == '\n' || c == '\r' || c == '#') continue;  // line ends and comments
    // Of the bytes that reach this line, the C locale has 9, 11, 12 and 32 as white space: tab,
    // vertical tab, form feed and blank.
    const bool space = std::isspace(byte) != 0;
    const std::string shown = "byte " + std::to_string(byte);

    const ParsedScript alone = parseScript("wait 1\n" + std::string(3, c) + "\nclose\n");
    EXPECT_EQ(alone.errors.empty(), space) << shown << ": " << describe(alone);
    if (space) {
      ASSERT_EQ(alone.commands.size(), 2u) << shown;
      EXPECT_EQ(alone.commands[1].lineNumber, 3) << shown;
    }

    // Here the byte has to separate two words and also be harmless after the last one. With 'x'
    // the line is "waitx25x", a single unknown word.
    const ParsedScript wait = parseScript(std::string("wait") + c + "25" + c + "\n");
    EXPECT_EQ(wait.errors.empty(), space) << shown << ": " << describe(wait);
    if (space) {
      ASSERT_EQ(wait.commands.size(), 1u) << shown;
      EXPECT_EQ(wait.commands[0].ms, 25) << shown;
    }

    // A single separator is used up by the command, so the text has to be exactly "{}" with no
    // white space in front.
    const ParsedScript send = parseScript(std::string("send") + c + "{}\n");
    EXPECT_EQ(send.errors.empty(), space) << shown << ": " << describe(send);
    if (space) {
      ASSERT_EQ(send.commands.size(), 1u) << shown;
      EXPECT_EQ(send.commands[0].kind, CommandKind::Send) << shown;
      EXPECT_EQ(send.commands[0].text, "{}") << shown;
    }
  }
}

// Each bad line alone, after two good ones, so its line is 3; the column is
// where the mistake stands (where the missing word was wanted for a short line).
TEST(Script, BadLineIsRejectedWithItsLineAndColumn) {
  const std::string waitRule =
      "wait needs one whole number of milliseconds from 0 to 86400000 (a day)";
  // Columns start at 1 and count characters, not bytes: in the "mode" row with two accented
  // letters the extra word is at column 10, though it is the 12th byte. A missing word is placed
  // right after the last one, so "wait" and "wait   # soon" both give 5. "client send" is the
  // exception and points at "send", column 8. Control bytes, quotes and backslashes from the
  // script appear in the message as \x and two hex digits. 86400001 is one above the limit, and
  // 99999999999 would not fit a 32-bit integer.
  const struct {
    const char* line;
    int column;
    std::string problem;
  } cases[] = {
      {"swich record", 1, "unknown command \"swich\"; did you mean \"switch\"?"},
      {"  swtich record", 3, "unknown command \"swtich\"; did you mean \"switch\"?"},
      {"Wait 100", 1, "unknown command \"Wait\"; did you mean \"wait\"?"},
      {"sendx hello", 1, "unknown command \"sendx\"; did you mean \"send\"?"},
      {"flip", 1, "unknown command \"flip\""},
      {"ab", 1, "unknown command \"ab\""},
      {"wait", 5, waitRule},
      {"wait   # soon", 5, waitRule},
      {"wait -5", 6, waitRule},
      {"wait 1.5", 6, waitRule},
      {"wait 100ms", 6, waitRule},
      {"wait 100 200", 10, waitRule},
      {"wait 99999999999", 6, waitRule},
      {"wait 86400001", 6, waitRule},
      {"sw\x1b[2Jitch record", 1, "unknown command \"sw\\x1b[2Jitch\""},
      {"\x7f\"\\", 1, "unknown command \"\\x7f\\x22\\x5c\""},
      {"switch", 7, "switch needs capture or record"},
      {"switch video", 8, "switch needs capture or record"},
      {"switch record capture", 15, "switch needs capture or record"},
      {"mode", 5, "mode needs one name"},
      {"mode a b", 8, "mode needs one name"},
      {"mode \"x\"", 6, "mode takes a name without quotes, backslashes or control characters"},
      {"mode \xc3\xa9t\xc3\xa9 x", 10, "mode needs one name"},
      {"double x", 8, "double takes at most one number, the gap: one whole number of milliseconds"},
      {"double 100 100", 12, "double takes at most one number, the gap: one whole number of"},
      {"double 86400001", 8, "double takes at most one number, the gap: one whole number of"},
      {"disconnect now", 12, "disconnect takes no argument"},
      {"close 5", 7, "close takes no argument"},
      {"reset hard", 7, "reset takes no argument"},
      {"client", 7, "client needs take, leave, ask, answer, ignore or send TEXT"},
      {"client takes", 8, "client needs take, leave, ask, answer, ignore or send TEXT"},
      {"client take now", 13, "client needs take, leave, ask, answer, ignore or send TEXT"},
      {"client ignore 1793", 15, "client needs take, leave, ask, answer, ignore or send TEXT"},
      {"client send", 8, "client send needs the message to send"},
      {"notify", 7, "notify needs a type, e.g. battery"},
      {"notify # battery", 7, "notify needs a type, e.g. battery"},
      {"send", 5, "send needs the text to send"},
      {"send ", 6, "send needs the text to send"},
  };
  for (const auto& bad : cases) {
    const ParsedScript script = parseScript(std::string("# header\nwait 10\n") + bad.line + "\n");
    // One error for each bad line, even where more could be said about it: "wait 100 200" is
    // reported once, at the extra number.
    ASSERT_EQ(script.errors.size(), 1u) << bad.line;
    const ScriptProblem& error = script.errors[0];
    EXPECT_EQ(error.line, 3) << bad.line;
    EXPECT_EQ(error.column, bad.column) << bad.line << " gives " << error.message;
    // With a start position of 0, rfind can match only at the beginning, so this is a "starts
    // with" test. It lets a row give just the first part of the message, as the shorter "double"
    // rows do.
    EXPECT_EQ(0u, error.message.rfind(bad.problem, 0)) << bad.line << " gives " << error.message;
    EXPECT_TRUE(script.commands.empty()) << bad.line;
  }
}

TEST(Script, EveryBadLineIsReportedUpToABound) {
  const ParsedScript two = parseScript("wiat 1\nwait 5\nswitch sideways\nclose\n");
  ASSERT_EQ(two.errors.size(), 2u);
  EXPECT_EQ(formatScriptProblem("s.sim", two.errors[0], "error"),
            "s.sim:1:1: error: unknown command \"wiat\"; did you mean \"wait\"?");
  EXPECT_EQ(formatScriptProblem("s.sim", two.errors[1], "error"),
            "s.sim:3:8: error: switch needs capture or record");
  EXPECT_TRUE(two.commands.empty());

  std::string many;
  // Five lines more than the bound. The first kMostScriptErrors are kept and the other five are
  // only counted, in errorsLeftOut.
  for (std::size_t i = 0; i < kMostScriptErrors + 5; ++i) many += "nonsense\n";
  const ParsedScript flood = parseScript(many);
  EXPECT_EQ(flood.errors.size(), kMostScriptErrors);
  EXPECT_EQ(flood.errorsLeftOut, 5);
}

// "record" and "capture" are switch positions and go to `mode`, with modeName left empty. Another
// name goes to modeName, so a non-empty modeName marks a mode that is not a switch position.
TEST(Script, ModeTakesAnyNameBesidesTheSwitchPositions) {
  const ParsedScript script = parseScript("mode record\nmode timelapse\nmode capture\n");
  ASSERT_TRUE(script.errors.empty());
  ASSERT_EQ(script.commands.size(), 3u);
  EXPECT_EQ(script.commands[0].mode, CameraMode::Record);
  EXPECT_EQ(script.commands[0].modeName, "");
  EXPECT_EQ(script.commands[1].kind, CommandKind::SetMode);
  EXPECT_EQ(script.commands[1].modeName, "timelapse");
  EXPECT_EQ(script.commands[2].mode, CameraMode::Capture);
  EXPECT_EQ(script.commands[2].modeName, "");
}

TEST(Script, LineEndingsOfEveryKindEndALine) {
  const ParsedScript script = parseScript("wait 1\rswitch record\r\nwait 2\n\rclose");
  ASSERT_TRUE(script.errors.empty());
  ASSERT_EQ(script.commands.size(), 4u);
  EXPECT_EQ(script.commands[1].kind, CommandKind::Switch);
  EXPECT_EQ(script.commands[2].ms, 2);
  EXPECT_EQ(script.commands[3].kind, CommandKind::Close);
  EXPECT_EQ(script.commands[3].lineNumber, 5);
  // A lone carriage return inside a send ends it too: the text has none.
  const ParsedScript send = parseScript("send {}\rclose\r");
  ASSERT_TRUE(send.errors.empty());
  ASSERT_EQ(send.commands.size(), 2u);
  EXPECT_EQ(send.commands[0].text, "{}");
}

TEST(Script, CommandsAfterTheEndAreDroppedWithAWarning) {
  const ParsedScript script = parseScript("close\nwait 10\n# fine\nreset\n");
  ASSERT_TRUE(script.errors.empty());
  ASSERT_EQ(script.commands.size(), 1u);
  EXPECT_EQ(script.commands[0].kind, CommandKind::Close);
  ASSERT_EQ(script.warnings.size(), 2u);
  EXPECT_EQ(script.warnings[0].line, 2);
  EXPECT_EQ(script.warnings[1].line, 4);
  EXPECT_EQ(script.warnings[1].message, "never runs, the script ends before it");
}

TEST(Script, BuiltInScriptParsesAndEndsByClosing) {
  const ParsedScript script = parseScript(defaultScriptText());
  ASSERT_TRUE(script.errors.empty());
  // Needed before back(), which is undefined on an empty vector.
  ASSERT_FALSE(script.commands.empty());
  EXPECT_EQ(script.commands.back().kind, CommandKind::Close);
}

}  // namespace
}  // namespace tovrin::sim
