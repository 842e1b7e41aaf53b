#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sim/LiveScreen.h"
#include "tools/sim/camera/SimEvent.h"
#include "tools/sim/camera/TimelineSvg.h"
#include "tools/sim/camera/Utf8Text.h"

using namespace tovrin::sim;

namespace {

TEST(Utf8Text, EachByteThatIsNotUtf8OrNotForTheOutputBecomesAnEscapeAndTheRestStays) {
  const struct {
    const char* name;
    std::string bytes;
    std::string utf8;      // wellFormedUtf8
    std::string xml;       // xmlCharacters
    std::string terminal;  // terminalCharacters
  } cases[] = {
      {"ASCII", "record: video", "record: video", "record: video", "record: video"},
      {"Latin-1", "Caf\xe9 Rouge", "Caf\\xE9 Rouge", "Caf\\xE9 Rouge", "Caf\\xE9 Rouge"},
      {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xa5",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xa5", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xa5",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xa5"},
      {"stray continuation", "a\x80z", "a\\x80z", "a\\x80z", "a\\x80z"},
      {"cut at the end", "\xe2\x82", "\\xE2\\x82", "\\xE2\\x82", "\\xE2\\x82"},
      // The byte after a broken lead may start a character of its own.
      {"cut before a character", "\xe2\xc3\xa9", "\\xE2\xc3\xa9", "\\xE2\xc3\xa9", "\\xE2\xc3\xa9"},
      {"overlong", "\xc0\xaf\xe0\x80\xaf", "\\xC0\\xAF\\xE0\\x80\\xAF", "\\xC0\\xAF\\xE0\\x80\\xAF",
       "\\xC0\\xAF\\xE0\\x80\\xAF"},
      {"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80",
       "\\xF4\\x90\\x80\\x80"},
      {"0xFF", "\xff", "\\xFF", "\\xFF", "\\xFF"},
      // XML 1.0 holds no other control character, nor U+FFFE, U+FFFF; a terminal
      // acts on every control but tab and line feed.
      {"controls", std::string("\x01\t\n\r\x1b\x7f", 6) + std::string(1, '\0'),
       std::string("\x01\t\n\r\x1b\x7f", 6) + std::string(1, '\0'), "\\x01\t\n\r\\x1B\x7f\\x00",
       "\\x01\t\n\\x0D\\x1B\\x7F\\x00"},
      // C1 controls are characters XML holds, and ones a terminal may act on as on
      // ESC and a letter (U+009B as ESC [, U+009D as ESC ]).
      {"C1 controls", "\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0", "\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0",
       "\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0", "\\xC2\\x80\\xC2\\x9B\\xC2\\x9F\xc2\xa0"},
      {"U+FFFD, U+FFFE, U+FFFF", "\xef\xbf\xbd\xef\xbf\xbe\xef\xbf\xbf",
       "\xef\xbf\xbd\xef\xbf\xbe\xef\xbf\xbf", "\xef\xbf\xbd\\xEF\\xBF\\xBE\\xEF\\xBF\\xBF",
       "\xef\xbf\xbd\xef\xbf\xbe\xef\xbf\xbf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wellFormedUtf8(c.bytes), c.utf8) << c.name;
    EXPECT_EQ(xmlCharacters(c.bytes), c.xml) << c.name;
    EXPECT_EQ(terminalCharacters(c.bytes), c.terminal) << c.name;
  }
}

// What each writer makes of a Latin-1 preset name in the program's log.
TEST(Utf8Text, TimelineLiveViewAndPictureShowBytesThatAreNotUtf8AsEscapes) {
  const std::string logLine = "Switching capture to: Caf\xe9 Rouge";
  const std::string shown = "Caf\\xE9 Rouge";

  EXPECT_EQ(timelineLine({5, EventKind::Log, logLine}), "T+5 log Switching capture to: " + shown);

  SessionStatus status;
  status.lastSent = "{\"msg_id\":7,\"type\":\"\xff\"}";
  LiveHistory history;
  history.log.push_back(logLine);
  std::string screen;
  for (const std::string& row : renderLiveScreen(status, history, 80, 40, true))
    screen += row + "\n";
  EXPECT_NE(screen.find("Switching capture to: " + shown), std::string::npos) << screen;
  EXPECT_NE(screen.find("\"type\":\"\\xFF\"}"), std::string::npos) << screen;

  TimelineMarks marks;
  marks.endMs = 1000;
  marks.presets.push_back({0, "capture: Caf\xe9 Rouge", ""});
  marks.cameraSwitches.push_back({500, "\x01\xef\xbf\xbe", ""});
  const std::string svg = timelineSvg(marks, "tovrin-sim --script caf\xe9.sim");
  EXPECT_NE(svg.find(">capture: " + shown + "</text>"), std::string::npos);
  EXPECT_NE(svg.find(">\\x01\\xEF\\xBF\\xBE</text>"), std::string::npos);
  EXPECT_NE(svg.find(">tovrin-sim --script caf\\xE9.sim</text>"), std::string::npos);
  for (const char* raw : {"\xe9", "\x01", "\xef\xbf\xbe"})
    EXPECT_EQ(svg.find(raw), std::string::npos) << "raw bytes in the picture";
}

// A preset named to set the terminal's title, as the program logs it: the
// timeline shows the sequence escaped, the live view as dots.
TEST(Utf8Text, TimelineAndLiveViewNeverPassAControlSequenceOn) {
  const std::string logLine =
      "Switching capture to: \x1b]0;owned\x07 \xc2\x9d"
      "0;owned\xc2\x9c";
  EXPECT_EQ(timelineLine({5, EventKind::Log, logLine}),
            "T+5 log Switching capture to: \\x1B]0;owned\\x07 \\xC2\\x9D0;owned\\xC2\\x9C");
  EXPECT_EQ(timelineLine({5, EventKind::Log, "a\r\nb"}), "T+5 log a  b");

  LiveHistory history;
  history.log.push_back(logLine);
  std::string screen;
  for (const std::string& row : renderLiveScreen(SessionStatus{}, history, 80, 40, false))
    screen += row + "\n";
  EXPECT_NE(screen.find("Switching capture to: .]0;owned. .0;owned."), std::string::npos) << screen;
}

}  // namespace
