#pragma once

#include <string>

namespace tovrin::sim {

// Something that happened in the session, as the timeline shows it.
enum class EventKind {
  Connected,  // the program connected
  Recv,       // one framed message (or garbage) from the program
  Send,       // bytes the simulator sent
  Refused,    // the camera refused a request: "<rval>, <why>: <request>"
  Client,     // another client or connection: "<who> <what>"
  Led,        // a pin write read from the GPIO file
  Log,        // a line of the program's output
  Closed,     // the connection ended; text "by program" when the program ended it
  Reset,      // the simulator ended it with a TCP reset
  Exit,       // the program the simulator started ended; text is its status
};

struct SimEvent {
  int ms;  // since the simulator started listening
  EventKind kind;
  std::string text;
};

const char* eventKindName(EventKind kind);

// "T+<ms> <kind> <text>", kept on one line: raw line breaks become spaces, and
// bytes that are not UTF-8 become \xNN (see Utf8Text.h). With empty text the
// line is just "T+<ms> <kind>".
std::string timelineLine(const SimEvent& event);

}  // namespace tovrin::sim
