#include "tools/sim/camera/SimEvent.h"

#include "tools/sim/camera/Utf8Text.h"

namespace tovrin::sim {

const char* eventKindName(EventKind kind) {
  switch (kind) {
    case EventKind::Connected:
      return "connected";
    case EventKind::Recv:
      return "recv";
    case EventKind::Send:
      return "send";
    case EventKind::Refused:
      return "refused";
    case EventKind::Client:
      return "client";
    case EventKind::Led:
      return "led";
    case EventKind::Log:
      return "log";
    case EventKind::Closed:
      return "closed";
    case EventKind::Reset:
      return "reset";
    case EventKind::Exit:
      return "exit";
  }
  return "?";
}

std::string timelineLine(const SimEvent& event) {
  std::string line = "T+" + std::to_string(event.ms) + " " + eventKindName(event.kind);
  if (event.text.empty()) return line;
  line += ' ';
  // One event, one line: its own line ends become spaces, and whatever else would
  // act on the terminal is shown escaped.
  std::string oneLine = event.text;
  for (char& c : oneLine) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line + terminalCharacters(oneLine);
}

}  // namespace tovrin::sim
