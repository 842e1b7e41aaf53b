#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tools/sim/Script.h"

namespace {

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
  ASSERT_EQ(script.error, "");
  const std::vector<ScriptCommand>& c = script.commands;
  ASSERT_EQ(c.size(), 9u);

  EXPECT_EQ(c[0].kind, CommandKind::Wait);
  EXPECT_EQ(c[0].ms, 1000);
  EXPECT_EQ(c[0].lineNumber, 3);
  EXPECT_EQ(c[1].kind, CommandKind::Switch);
  EXPECT_EQ(c[1].mode, CameraMode::Record);
  EXPECT_EQ(c[2].kind, CommandKind::Double);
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
      "client leave\n");
  ASSERT_EQ(script.error, "");
  const std::vector<ScriptCommand>& c = script.commands;
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[0].kind, CommandKind::Client);
  EXPECT_TRUE(c[0].take);
  EXPECT_EQ(c[1].kind, CommandKind::Notify);
  EXPECT_EQ(c[1].text, "battery");
  EXPECT_EQ(c[1].param, "81");
  EXPECT_EQ(c[2].text, "wifi_will_shutdown");
  EXPECT_EQ(c[2].param, "");
  EXPECT_EQ(c[3].param, "/tmp/DCIM/100MEDIA/a b.mp4");
  EXPECT_EQ(c[4].kind, CommandKind::Client);
  EXPECT_FALSE(c[4].take);
}

TEST(Script, SendKeepsGarbageAndPartialMessagesAsTheyAre) {
  const ParsedScript script = parseScript("send {\"msg_id\":\nsend   }{ \\\"x\nsend reset\n");
  ASSERT_EQ(script.error, "");
  ASSERT_EQ(script.commands.size(), 3u);
  EXPECT_EQ(script.commands[0].text, "{\"msg_id\":");
  EXPECT_EQ(script.commands[1].text, "  }{ \\\"x");
  EXPECT_EQ(script.commands[2].text, "reset");
}

TEST(Script, EmptyOrCommentOnlyScriptHasNoCommands) {
  for (const char* text : {"", "\n\n", "# only\n   # comments\n\t\n"}) {
    const ParsedScript script = parseScript(text);
    EXPECT_EQ(script.error, "") << text;
    EXPECT_TRUE(script.commands.empty()) << text;
  }
}

// Every byte the C locale calls white space is blank on its own and separates
// words; every other byte is neither. A form feed alone on a line once crashed.
TEST(Script, WhiteSpaceIsTheCLocalesForBlankLinesAndBetweenWords) {
  for (int byte = 1; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    if (c == '\n' || c == '\r' || c == '#') continue;  // line ends and comments
    const bool space = std::isspace(byte) != 0;
    const std::string shown = "byte " + std::to_string(byte);

    const ParsedScript alone = parseScript("wait 1\n" + std::string(3, c) + "\nclose\n");
    EXPECT_EQ(alone.error.empty(), space) << shown << ": " << alone.error;
    if (space) {
      ASSERT_EQ(alone.commands.size(), 2u) << shown;
      EXPECT_EQ(alone.commands[1].lineNumber, 3) << shown;
    }

    const ParsedScript wait = parseScript(std::string("wait") + c + "25" + c + "\n");
    EXPECT_EQ(wait.error.empty(), space) << shown << ": " << wait.error;
    if (space) {
      ASSERT_EQ(wait.commands.size(), 1u) << shown;
      EXPECT_EQ(wait.commands[0].ms, 25) << shown;
    }

    const ParsedScript send = parseScript(std::string("send") + c + "{}\n");
    EXPECT_EQ(send.error.empty(), space) << shown << ": " << send.error;
    if (space) {
      ASSERT_EQ(send.commands.size(), 1u) << shown;
      EXPECT_EQ(send.commands[0].kind, CommandKind::Send) << shown;
      EXPECT_EQ(send.commands[0].text, "{}") << shown;
    }
  }
}

TEST(Script, BadLineIsRejectedWithItsLineNumber) {
  const struct {
    const char* line;
    const char* problem;
  } cases[] = {
      {"swich record", "unknown command \"swich\""},
      {"Wait 100", "unknown command \"Wait\""},
      {"sendx hello", "unknown command \"sendx\""},
      {"wait", "wait needs one whole number of milliseconds from 0 to 86400000 (a day)"},
      {"wait -5", "wait needs one whole number of milliseconds from 0 to 86400000 (a day)"},
      {"wait 1.5", "wait needs one whole number of milliseconds from 0 to 86400000 (a day)"},
      {"wait 100ms", "wait needs one whole number of milliseconds from 0 to 86400000 (a day)"},
      {"wait 100 200", "wait needs one whole number of milliseconds from 0 to 86400000 (a day)"},
      {"wait 99999999999",
       "wait needs one whole number of milliseconds from 0 to 86400000 (a day)"},
      {"wait 86400001", "wait needs one whole number of milliseconds from 0 to 86400000 (a day)"},
      {"sw\x1b[2Jitch record", "unknown command \"sw\\x1b[2Jitch\""},
      {"\x7f\"\\", "unknown command \"\\x7f\\x22\\x5c\""},
      {"switch", "switch needs capture or record"},
      {"switch video", "switch needs capture or record"},
      {"switch record capture", "switch needs capture or record"},
      {"mode Record", "mode needs capture or record"},
      {"double x", "double takes at most one number, the gap: one whole number of milliseconds"},
      {"double 100 100", "double takes at most one number, the gap: one whole number of"},
      {"double 86400001", "double takes at most one number, the gap: one whole number of"},
      {"disconnect now", "disconnect takes no argument"},
      {"close 5", "close takes no argument"},
      {"reset hard", "reset takes no argument"},
      {"client", "client needs take or leave"},
      {"client takes", "client needs take or leave"},
      {"client take now", "client needs take or leave"},
      {"notify", "notify needs a type, e.g. battery"},
      {"notify # battery", "notify needs a type, e.g. battery"},
      {"send", "send needs the text to send"},
      {"send ", "send needs the text to send"},
  };
  for (const auto& bad : cases) {
    const ParsedScript script = parseScript(std::string("# header\nwait 10\n") + bad.line + "\n");
    EXPECT_EQ(0u, script.error.rfind(std::string("line 3: ") + bad.problem, 0))
        << bad.line << " gives " << script.error;
    EXPECT_TRUE(script.commands.empty()) << bad.line;
  }
}

TEST(Script, LineEndingsOfEveryKindEndALine) {
  const ParsedScript script = parseScript("wait 1\rswitch record\r\nwait 2\n\rclose");
  ASSERT_EQ(script.error, "");
  ASSERT_EQ(script.commands.size(), 4u);
  EXPECT_EQ(script.commands[1].kind, CommandKind::Switch);
  EXPECT_EQ(script.commands[2].ms, 2);
  EXPECT_EQ(script.commands[3].kind, CommandKind::Close);
  EXPECT_EQ(script.commands[3].lineNumber, 5);
  // A lone carriage return inside a send ends it too: the text has none.
  const ParsedScript send = parseScript("send {}\rclose\r");
  ASSERT_EQ(send.commands.size(), 2u);
  EXPECT_EQ(send.commands[0].text, "{}");
}

TEST(Script, CommandsAfterTheEndAreDroppedWithAWarning) {
  const ParsedScript script = parseScript("close\nwait 10\n# fine\nreset\n");
  ASSERT_EQ(script.error, "");
  ASSERT_EQ(script.commands.size(), 1u);
  EXPECT_EQ(script.commands[0].kind, CommandKind::Close);
  ASSERT_EQ(script.warnings.size(), 2u);
  EXPECT_EQ(script.warnings[0].rfind("line 2: ", 0), 0u) << script.warnings[0];
  EXPECT_EQ(script.warnings[1].rfind("line 4: ", 0), 0u) << script.warnings[1];
}

TEST(Script, BuiltInScriptParsesAndEndsByClosing) {
  const ParsedScript script = parseScript(defaultScriptText());
  ASSERT_EQ(script.error, "");
  ASSERT_FALSE(script.commands.empty());
  EXPECT_EQ(script.commands.back().kind, CommandKind::Close);
}

}  // namespace
