#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "tools/sim/CameraSession.h"

// A message the program sent, and the camera's refusal of it ("-13, not a value
// this camera offers"), if it refused it.
struct ReceivedMessage {
  std::string text;
  std::string refusal;
};

// What the live view remembers of the event stream.
struct LiveHistory {
  std::deque<ReceivedMessage> received;  // what the program sent, oldest first
  std::deque<std::string> log;           // the program's output lines
  std::string lastEvent;                 // "closed by program", "exit 0", ...
};

constexpr std::size_t kShownMessages = 8;
constexpr std::size_t kKeptLogLines = 200;

// The whole screen, one string per row, with ANSI colours; exactly `rows` rows,
// none wider than `columns` visible characters.
std::vector<std::string> renderLiveScreen(const SessionStatus& status, const LiveHistory& history,
                                          int columns, int rows);

// A message as sent but without the writer's padding: {"msg_id":1,"token":3}.
std::string withoutJsonSpace(const std::string& text);
