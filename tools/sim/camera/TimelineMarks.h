#pragma once

#include <string>
#include <vector>

#include "tools/sim/camera/GpioRecords.h"
#include "tools/sim/camera/SimEvent.h"

namespace tovrin::sim {

// What the timeline picture shows, read from a session's events.

// A stretch of time an LED was on or off; it ends where the next begins, the
// last at the end of the session. Before an LED's first write it has none.
struct LedStretch {
  int fromMs;
  int toMs;
  bool lit;
};

// A labelled moment: a preset the program switched to, a message it sent, a
// mode switch the camera reported.
struct TimelineMark {
  int ms;
  std::string label;
  // What the mark's tooltip says besides its label and time, e.g. a double
  // switch's two moments; often empty.
  std::string detail;
};

// Two switches of the camera's mode this close together are a double switch,
// the program's own window for one.
constexpr int kDoubleSwitchWindowMs = 500;

struct TimelineMarks {
  int startMs = 0;                          // where the picture begins
  int endMs = 0;                            // the last event's time, or later
  std::vector<LedStretch> leds[kLedCount];  // per kLeds entry, in time order
  std::vector<TimelineMark> presets;        // "record: video", from the program's log
  std::vector<TimelineMark> messages;       // the message's "type", else "msg_id N"
  // "to record", "client disconnected", "double switch" for a switch away and
  // back within kDoubleSwitchWindowMs
  std::vector<TimelineMark> cameraSwitches;
  // Requests the camera refused: "video_resolution: -13, not a value this camera offers".
  std::vector<TimelineMark> refusals;
};

TimelineMarks timelineMarks(const std::vector<SimEvent>& events);

// The stretch of a session from `fromMs` to `toMs` (or to the last event, when
// that is later): the LED writes before `fromMs` give each LED its state at
// `fromMs`; every other event before it is left out.
TimelineMarks timelineMarks(const std::vector<SimEvent>& events, int fromMs, int toMs);

}  // namespace tovrin::sim
