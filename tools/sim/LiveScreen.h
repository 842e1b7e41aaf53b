#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "tools/sim/DeskSession.h"

namespace tovrin::sim {

// How the live view may draw on the terminal it has.
enum class LiveLook {
  Colour,  // the whole screen, redrawn in place, in colour
  Plain,   // the same without colour or other text attributes (NO_COLOR)
  Lines,   // no escape sequences at all: a line per change (TERM=dumb)
};

// NO_COLOR set to anything but "" asks for no colour; a dumb terminal (or
// none named) cannot place the cursor either.
LiveLook liveLookFor(const char* noColor, const char* term);

// A message the program sent, and the camera's refusal of it ("-13, not a value
// this camera offers"), if it refused it.
struct ReceivedMessage {
  std::string text;
  std::string refusal;
};

// What the live view remembers of the event stream.
struct LiveHistory {
  std::deque<ReceivedMessage> received;  // what the program sent, oldest first
  std::deque<std::string> log;           // the program's output lines worth showing
  std::string lastEvent;                 // "closed by program", "exit 0", ...
  // The preset the program last switched each mode to, from its log, in the
  // order the modes first came up.
  std::vector<std::pair<std::string, std::string>> presets;
};

// Notes "Switching MODE to: NAME" in `history`; false for any other line.
bool notePresetSwitch(const std::string& logLine, LiveHistory& history);

// The LEDs and the current presets as one line of plain text:
// "bluepower on, redpower off, shutter never set, wifi on".
std::string ledStatesText(const SessionStatus& status);
std::string presetsText(const LiveHistory& history);

constexpr std::size_t kShownMessages = 8;
constexpr std::size_t kKeptLogLines = 200;

// The whole screen, one string per row, with ANSI colours for LiveLook::Colour
// and no escape sequence otherwise; exactly `rows` rows, none wider than
// `columns` visible characters.
std::vector<std::string> renderLiveScreen(const SessionStatus& status, const LiveHistory& history,
                                          int columns, int rows, bool colour);

// A message as sent but without the writer's padding: {"msg_id":1,"token":3}.
std::string withoutJsonSpace(const std::string& text);

// Text from the program or the camera as the live view shows it: bytes that are
// not UTF-8 as \xNN, and each control character (C0, DEL, C1) as a dot, which
// keeps the view's columns where an escape would widen them.
std::string shownAsText(const std::string& text);

}  // namespace tovrin::sim
