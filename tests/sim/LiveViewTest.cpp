// The live view's output, read from a pipe: colour only when it may, and the
// LEDs' states and current presets in words whatever the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tools/sim/LiveView.h"

namespace tovrin::sim {
namespace {

// Whether `text` holds a select-graphic-rendition sequence, ESC [ digits and
// semicolons, then m: a colour or another text attribute.
bool setsColourOrAttribute(const std::string& text) {
  for (std::size_t at = text.find("\x1b["); at != std::string::npos;
       at = text.find("\x1b[", at + 1)) {
    const std::size_t end = text.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && text[end] == 'm') return true;
  }
  return false;
}

TEST(LiveLook, ColourOnlyWithoutNoColourAndOnATerminalThatCanShowIt) {
  const struct {
    const char* noColor;
    const char* term;
    LiveLook look;
  } cases[] = {
      {nullptr, "xterm-256color", LiveLook::Colour},
      {"", "xterm", LiveLook::Colour},  // NO_COLOR counts only when it says something
      {"1", "xterm", LiveLook::Plain},
      {nullptr, "dumb", LiveLook::Lines},
      {"1", "dumb", LiveLook::Lines},
      {nullptr, nullptr, LiveLook::Lines},
      {nullptr, "", LiveLook::Lines},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(liveLookFor(c.noColor, c.term), c.look)
        << (c.noColor ? c.noColor : "(unset)") << " " << (c.term ? c.term : "(unset)");
  }
}

class LiveViewOutput : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    status.phase = ConnectionPhase::Connected;
    status.camera.reportedName = "timelapse";
    status.leds[0] = 1;  // bluepower lit, redpower dark, the others never written
    status.leds[1] = 0;
  }
  void TearDown() override {
    close(fds[0]);
    close(fds[1]);
  }

  // Plays a session's worth of events into a view of `look` and returns what it wrote.
  std::string shown(LiveLook look) {
    LiveView view(fds[1], look);
    view.watch(&status);
    view.onEvent({3, EventKind::Log, "SUCCESS"});
    view.onEvent({3, EventKind::Log, "{"});
    view.onEvent({3, EventKind::Log, "   \"capture\" : {}"});
    view.onEvent({3, EventKind::Log, "}"});
    view.onEvent({4, EventKind::Log, "Switching capture to: photo"});
    view.onEvent({5, EventKind::Log, "Switching record to: video"});
    view.onEvent({6, EventKind::Log, "Switching capture to: burst"});
    view.onEvent({6, EventKind::Recv, "{ \"msg_id\" : 2 }"});
    view.redraw();
    std::string out;
    char buffer[65536];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, got);
    return out;
  }

  int fds[2];
  SessionStatus status;
};

TEST_F(LiveViewOutput, ColourViewUsesColour) {
  const std::string out = shown(LiveLook::Colour);
  EXPECT_NE(out.find("\x1b[1;34m"), std::string::npos);  // bluepower in blue
  EXPECT_TRUE(setsColourOrAttribute(out));
  EXPECT_NE(out.find("presets   capture: burst, record: video"), std::string::npos) << out;
}

TEST_F(LiveViewOutput, NoColourViewPlacesTheCursorButSetsNoColourOrAttribute) {
  const std::string out = shown(LiveLook::Plain);
  EXPECT_FALSE(setsColourOrAttribute(out)) << out;
  EXPECT_NE(out.find("bluepower on, redpower off, shutter never set, wifi never set"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("presets   capture: burst, record: video"), std::string::npos) << out;
  EXPECT_NE(out.find("mode      timelapse"), std::string::npos) << out;
}

TEST_F(LiveViewOutput, DumbTerminalGetsLinesWithoutAnyEscape) {
  const std::string out = shown(LiveLook::Lines);
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  EXPECT_EQ(out,
            "log SUCCESS\n"
            "log Switching capture to: photo\n"
            "log Switching record to: video\n"
            "log Switching capture to: burst\n"
            "program sent {\"msg_id\":2}\n"
            "mode timelapse; LEDs bluepower on, redpower off, shutter never set, wifi never "
            "set; presets capture: burst, record: video\n");
}

// A preset named to set the terminal's title, in C0 and in C1 form, and a byte
// that is not UTF-8: each shows as text on a terminal that takes lines.
TEST_F(LiveViewOutput, DumbTerminalGetsNoControlSequenceFromTheProgramsLog) {
  LiveView view(fds[1], LiveLook::Lines);
  view.onEvent({3, EventKind::Log,
                "Switching capture to: \x1b]0;a\x07 \xc2\x9d"
                "0;b\xc2\x9c Caf\xe9"});
  std::string out;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, got);
  EXPECT_EQ(out, "log Switching capture to: .]0;a. .0;b. Caf\\xE9\n");
}

}  // namespace
}  // namespace tovrin::sim
