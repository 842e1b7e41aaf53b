#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sim/LiveScreen.h"
#include "tools/sim/camera/SimEvent.h"
#include "tools/sim/camera/TimelineSvg.h"
#include "tools/sim/camera/Utf8Text.h"

namespace tovrin::sim {
namespace {

// The decoder on its own, at the edges of each sequence length and of each
// range the first continuation byte is narrowed to.
TEST(Utf8Text, DecodesEachWellFormedSequenceAndNoOther) {
  const struct {
    const char* name;
    std::string bytes;
    std::size_t length;  // 0: no character starts there
    char32_t codePoint;
  } cases[] = {
      {"U+0000", std::string(1, '\0'), 1, 0x0},
      {"U+007F", "\x7f", 1, 0x7F},
      {"U+0080", "\xc2\x80", 2, 0x80},
      {"U+07FF", "\xdf\xbf", 2, 0x7FF},
      {"U+0800", "\xe0\xa0\x80", 3, 0x800},
      {"U+D7FF, below the surrogates", "\xed\x9f\xbf", 3, 0xD7FF},
      {"U+E000, above them", "\xee\x80\x80", 3, 0xE000},
      {"U+FFFF", "\xef\xbf\xbf", 3, 0xFFFF},
      {"U+10000", "\xf0\x90\x80\x80", 4, 0x10000},
      {"U+10FFFF", "\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
      {"a character, then more", "\xe2\x82\xacx", 3, 0x20AC},
      {"overlong U+0000 in two bytes", "\xc0\x80", 0, 0},
      {"overlong U+007F in two bytes", "\xc1\xbf", 0, 0},
      {"overlong U+07FF in three bytes", "\xe0\x9f\xbf", 0, 0},
      {"overlong U+0000 in three bytes", "\xe0\x80\x80", 0, 0},
      {"overlong U+FFFF in four bytes", "\xf0\x8f\xbf\xbf", 0, 0},
      {"first surrogate", "\xed\xa0\x80", 0, 0},
      {"last surrogate", "\xed\xbf\xbf", 0, 0},
      {"U+110000", "\xf4\x90\x80\x80", 0, 0},
      {"lead F5", "\xf5\x80\x80\x80", 0, 0},
      {"five-byte lead", "\xf8\x88\x80\x80\x80", 0, 0},
      {"0xFF", "\xff", 0, 0},
      {"stray continuation 80", "\x80", 0, 0},
      {"stray continuation BF", "\xbf", 0, 0},
      {"two-byte lead cut", "\xc2", 0, 0},
      {"three-byte lead cut after one", "\xe1\x80", 0, 0},
      {"four-byte lead cut after two", "\xf0\x90\x80", 0, 0},
      {"lead followed by ASCII", "\xc2\x41", 0, 0},
      {"last byte no continuation", "\xe1\x80\xc0", 0, 0},
      {"four-byte with a lead in the middle", "\xf1\x80\xe1\x80", 0, 0},
  };
  for (const auto& c : cases) {
    const std::string prefixed = "ab" + c.bytes;
    const Utf8Character read = decodeUtf8(prefixed, 2);
    EXPECT_EQ(read.length, c.length) << c.name;
    if (c.length > 0) {
      EXPECT_EQ(read.codePoint, c.codePoint) << c.name;
    }
    // Whatever the decoder takes, the writers keep; whatever it refuses starts
    // with an escape.
    const std::string kept = wellFormedUtf8(c.bytes);
    if (c.length == c.bytes.size()) {
      EXPECT_EQ(kept, c.bytes) << c.name;
    } else if (c.length == 0) {
      EXPECT_EQ(kept.compare(0, 2, "\\x"), 0) << c.name;
    }
  }
}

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
}  // namespace tovrin::sim
