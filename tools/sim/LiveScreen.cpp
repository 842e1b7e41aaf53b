#include "tools/sim/LiveScreen.h"

#include "tools/sim/Listener.h"
#include "tools/sim/camera/LiveKeys.h"
#include "tools/sim/camera/Utf8Text.h"

namespace tovrin::sim {

namespace {

const char kReset[] = "\x1b[0m";
const char kBold[] = "\x1b[1m";
const char kDim[] = "\x1b[2m";
const char kInverse[] = "\x1b[7m";

// Lit colour per kLeds entry: blue, red, yellow, green.
const char* const kLedColours[kLedCount] = {"\x1b[1;34m", "\x1b[1;31m", "\x1b[1;33m", "\x1b[1;32m"};

// At most `width` characters, counting UTF-8 sequences as one and never cutting one.
std::string clip(const std::string& text, int width) {
  // Zero and negative widths do arrive: on a 3-column terminal textWidth is 3 - 4 = -1.
  if (width <= 0) return "";
  int characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xc0) == 0x80) continue;  // continuation byte
    // Cuts only when one more character begins, so a text of exactly `width` characters comes back
    // whole, including the continuation bytes of its last one.
    if (characters == width) return text.substr(0, i);
    ++characters;
  }
  return text;
}

std::string phaseText(const SessionStatus& status) {
  switch (status.phase) {
    case ConnectionPhase::Listening:
      return std::string("waiting for the program on ") + kCameraAddress + ":" +
             std::to_string(kCameraPort);
    case ConnectionPhase::Connected:
      return "connected";
    case ConnectionPhase::Ended:
      return "closed";
  }
  return "";
}

const char* ledStateWord(int state) { return state == 1 ? "on" : state == 0 ? "off" : "never set"; }

std::string ledRow(const SessionStatus& status, bool colour) {
  if (!colour) return " LEDs      " + ledStatesText(status);
  std::string row = " LEDs      ";
  for (int i = 0; i < kLedCount; ++i) {
    if (status.leds[i] == 1) {
      row += std::string(kLedColours[i]) + "\xe2\x97\x8f " + kLeds[i].name + kReset;
    } else {
      // Off and never set look alike here, a dim hollow circle; ledStatesText() tells them apart.
      row += std::string(kDim) + "\xe2\x97\x8b " + kLeds[i].name + kReset;
    }
    row += "   ";
  }
  return row;
}

}  // namespace

// The terminal is tested before the colour wish, so TERM=dumb gives Lines even with NO_COLOR set.
LiveLook liveLookFor(const char* noColor, const char* term) {
  if (!term || !*term || std::string(term) == "dumb") return LiveLook::Lines;
  if (noColor && *noColor) return LiveLook::Plain;
  return LiveLook::Colour;
}

bool notePresetSwitch(const std::string& logLine, LiveHistory& history) {
  // The program logs "Switching <mode> to: <preset name>" when it applies a preset.
  const std::string start = "Switching ";
  const std::string middle = " to: ";
  // A line shorter than the prefix compares unequal, so it needs no length check of its own.
  if (logLine.compare(0, start.size(), start) != 0) return false;
  // Takes the first " to: " after the prefix, so a preset name may contain those characters but a
  // mode may not. In "Switching record to: Night" it is found at 16, which gives the mode from 10
  // to 15 and the preset from 21 on.
  const std::size_t at = logLine.find(middle, start.size());
  if (at == std::string::npos) return false;
  const std::string mode = logLine.substr(start.size(), at - start.size());
  const std::string preset = logLine.substr(at + middle.size());
  for (auto& entry : history.presets) {
    if (entry.first == mode) {
      entry.second = preset;
      return true;
    }
  }
  history.presets.emplace_back(mode, preset);
  return true;
}

std::string ledStatesText(const SessionStatus& status) {
  std::string text;
  for (int i = 0; i < kLedCount; ++i) {
    text += std::string(i ? ", " : "") + kLeds[i].name + " " + ledStateWord(status.leds[i]);
  }
  return text;
}

std::string presetsText(const LiveHistory& history) {
  if (history.presets.empty()) return "none applied yet";
  std::string text;
  for (const auto& entry : history.presets) {
    text += (text.empty() ? "" : ", ") + entry.first + ": " + entry.second;
  }
  return text;
}

// Follows just enough JSON to know when it is inside a string, where white space must stay.
// `escaped` covers the one character after a backslash, so the quote in "a\" b" does not end the
// string and the space after it is kept. Nothing is validated: after an unclosed quote the rest is
// copied as it stands.
std::string withoutJsonSpace(const std::string& text) {
  std::string compact;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      continue;
    }
    compact += c;
  }
  return compact;
}

std::vector<std::string> renderLiveScreen(const SessionStatus& status, const LiveHistory& history,
                                          int columns, int rows, bool colour) {
  const std::string reset = colour ? kReset : "";
  const std::string bold = colour ? kBold : "";
  const std::string inverse = colour ? kInverse : "";
  // Three columns of indent and one left free at the right edge: 80 columns leave 76 for text.
  const int textWidth = columns - 4;
  std::vector<std::string> screen;
  auto plain = [&](const std::string& text) { screen.push_back(clip(text, columns)); };
  auto indented = [&](const std::string& text) {
    screen.push_back("   " + clip(shownAsText(text), textWidth));
  };

  // The added spaces stretch the inverse bar over the full width. Escape sequences go on after
  // clip(), which would count their bytes as characters.
  screen.push_back(
      inverse + clip(" tovrin-sim: the camera on your desk" + std::string(columns, ' '), columns) +
      reset);
  plain("");
  const std::string modeLabel = " mode      ";
  const std::string mode = shownAsText(reportedMode(status.camera));
  const std::string token = status.camera.token ? std::to_string(*status.camera.token) : "none";
  // What is left of the row after label and mode: on 80 columns with a seven-letter mode, 80 - 11
  // - 7 = 62.
  screen.push_back(modeLabel + bold + mode + reset +
                   clip("      token " + token + "      " + phaseText(status),
                        columns - static_cast<int>(modeLabel.size() + mode.size())));
  if (status.hasProgram) {
    plain(" program   " + (status.programStatus == "running" ? status.programStatus
                                                             : "exit " + status.programStatus));
  }
  screen.push_back(colour ? ledRow(status, true) : clip(ledRow(status, false), columns));
  plain(" presets   " + shownAsText(presetsText(history)));
  plain("");

  plain(" the program sent");
  const std::size_t firstShown =
      history.received.size() > kShownMessages ? history.received.size() - kShownMessages : 0;
  for (std::size_t i = firstShown; i < history.received.size(); ++i) {
    const ReceivedMessage& message = history.received[i];
    // The refusal first, so a narrow terminal cuts the message rather than it.
    const std::string refusal = message.refusal.empty() ? "" : "refused: " + message.refusal + "  ";
    indented(refusal + withoutJsonSpace(message.text));
  }
  // Blank rows make up the number to kShownMessages, so the parts below stay put as messages
  // arrive: three messages are followed by five blank rows.
  for (std::size_t i = history.received.size() - firstShown; i < kShownMessages; ++i) plain("");
  plain(" the camera sent last");
  indented(status.lastSent);
  plain("");

  const int footerRows = 2;
  plain(" the program's log");
  // With a program, 20 rows are filled by now, so a 24-row terminal has 24 - 20 - 2 = 2 left for
  // the log.
  const int logRows = rows - static_cast<int>(screen.size()) - footerRows;
  // A negative count must not reach the cast below, where it would turn into a huge unsigned
  // number.
  if (logRows > 0) {
    const std::size_t shown = std::min(history.log.size(), static_cast<std::size_t>(logRows));
    for (std::size_t i = history.log.size() - shown; i < history.log.size(); ++i) {
      indented(history.log[i]);
    }
  }
  while (static_cast<int>(screen.size()) < rows - footerRows) plain("");
  plain(history.lastEvent.empty() ? "" : " " + history.lastEvent);
  screen.push_back(
      inverse + clip(std::string(" keys: ") + keyHelpText() + std::string(columns, ' '), columns) +
      reset);

  // A terminal too small for all of it keeps the top and the keys.
  if (static_cast<int>(screen.size()) > rows && rows > 0) {
    // Copied before resize() drops it. On 10 rows the first nine stay and the tenth becomes the
    // key line.
    std::string keys = screen.back();
    screen.resize(static_cast<std::size_t>(rows));
    screen.back() = keys;
  }
  return screen;
}

std::string shownAsText(const std::string& text) {
  const std::string utf8 = wellFormedUtf8(text);
  std::string shown;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(utf8[i]);
    const bool c1 =
        byte == 0xc2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xa0;
    // Skips the second byte, so a two-byte C1 control gives one dot: 0xc2 0x85 becomes '.', while
    // 0xc2 0xa9 lies above the range and is copied.
    if (c1) ++i;
    shown += (byte < 0x20 || byte == 0x7f || c1) ? '.' : utf8[i];
  }
  return shown;
}

}  // namespace tovrin::sim
