#include "tools/sim/camera/TimelineMarks.h"

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <cstdio>

#include "tools/sim/camera/CameraProtocol.h"

namespace tovrin::sim {

namespace {

bool parseObject(const std::string& text, Json::Value& value) {
  Json::Reader reader;
  return reader.parse(text, value, false) && value.isObject();
}

// The program logs "Switching <mode> to: <preset name>" when it applies a preset.
bool presetSwitch(const std::string& line, std::string& label) {
  const std::string start = "Switching ";
  const std::string middle = " to: ";
  if (line.compare(0, start.size(), start) != 0) return false;
  const std::size_t at = line.find(middle, start.size());
  if (at == std::string::npos) return false;
  label = line.substr(start.size(), at - start.size()) + ": " + line.substr(at + middle.size());
  return true;
}

std::string messageLabel(const Json::Value& message) {
  const Json::Value& type = message["type"];
  if (type.isString()) return type.asString();
  const Json::Value& id = message["msg_id"];
  return id.isIntegral() ? "msg_id " + std::to_string(id.asLargestInt()) : "message";
}

bool cameraSwitch(const Json::Value& sent, std::string& label) {
  const Json::Value& id = sent["msg_id"];
  if (!id.isInt()) return false;
  if (id.asInt() == kClientDisconnectedId) {
    label = "client disconnected";
    return true;
  }
  if (id.asInt() != kNotificationId) return false;
  const std::string type = sent["type"].isString() ? sent["type"].asString() : "";
  label = type == "switch_to_rec_mode"   ? "to record"
          : type == "switch_to_cap_mode" ? "to capture"
                                         : type;
  return true;
}

bool isModeSwitch(const TimelineMark& mark) { return mark.label.compare(0, 3, "to ") == 0; }

std::string secondsText(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", ms / 1000.0);
  return text;
}

// A switch away and back within the window is one event to the program, and two
// labels on one spot would cover each other.
void markSwitch(std::vector<TimelineMark>& marks, const TimelineMark& mark) {
  if (!marks.empty() && isModeSwitch(marks.back()) && isModeSwitch(mark) &&
      marks.back().label != mark.label && mark.ms - marks.back().ms < kDoubleSwitchWindowMs) {
    TimelineMark& first = marks.back();
    first.detail = first.label + " at " + secondsText(first.ms) + ", " + mark.label + " at " +
                   secondsText(mark.ms);
    first.label = "double switch";
    return;
  }
  marks.push_back(mark);
}

// The LED a Led event ("<led> on", "<led> off", as describePinWrite() has it)
// is about, and whether it lit; false for a pin that drives no LED.
bool ledWrite(const std::string& text, int& led, bool& lit) {
  for (int i = 0; i < kLedCount; ++i) {
    const std::string name = kLeds[i].name;
    if (text == name + " on" || text == name + " off") {
      led = i;
      lit = text == name + " on";
      return true;
    }
  }
  return false;
}

void setLed(std::vector<LedStretch>& stretches, int ms, bool lit) {
  if (!stretches.empty() && stretches.back().lit == lit) return;
  if (!stretches.empty()) stretches.back().toMs = ms;
  stretches.push_back({ms, ms, lit});
}

}  // namespace

TimelineMarks timelineMarks(const std::vector<SimEvent>& events) {
  return timelineMarks(events, 0, 0);
}

TimelineMarks timelineMarks(const std::vector<SimEvent>& events, int fromMs, int toMs) {
  TimelineMarks marks;
  marks.startMs = fromMs;
  marks.endMs = std::max(fromMs, toMs);
  // Each LED's state at fromMs (-1: never written), set as the picture begins.
  int before[kLedCount] = {-1, -1, -1, -1};
  bool begun = false;
  const auto begin = [&] {
    begun = true;
    for (int i = 0; i < kLedCount; ++i) {
      if (before[i] >= 0) setLed(marks.leds[i], fromMs, before[i] == 1);
    }
  };
  for (const SimEvent& event : events) {
    int led = 0;
    bool lit = false;
    if (event.ms < fromMs) {
      if (event.kind == EventKind::Led && ledWrite(event.text, led, lit)) before[led] = lit ? 1 : 0;
      continue;
    }
    if (!begun) begin();
    if (event.ms > marks.endMs) marks.endMs = event.ms;
    Json::Value value;
    std::string label;
    switch (event.kind) {
      case EventKind::Led:
        if (ledWrite(event.text, led, lit)) setLed(marks.leds[led], event.ms, lit);
        break;
      case EventKind::Log:
        if (presetSwitch(event.text, label)) marks.presets.push_back({event.ms, label, ""});
        break;
      case EventKind::Recv:
        if (parseObject(event.text, value))
          marks.messages.push_back({event.ms, messageLabel(value), ""});
        break;
      case EventKind::Send:
        if (parseObject(event.text, value) && cameraSwitch(value, label)) {
          markSwitch(marks.cameraSwitches, {event.ms, label, ""});
        }
        break;
      case EventKind::Refused: {
        // "<rval>, <why>: <request>"; the why holds no ": ".
        const std::size_t at = event.text.find(": ");
        const std::string request = at == std::string::npos ? "" : event.text.substr(at + 2);
        const std::string what = parseObject(request, value) ? messageLabel(value) : "message";
        marks.refusals.push_back({event.ms, what + ": " + event.text.substr(0, at), ""});
        break;
      }
      default:
        break;
    }
  }
  if (!begun) begin();
  for (std::vector<LedStretch>& stretches : marks.leds) {
    if (!stretches.empty()) stretches.back().toMs = marks.endMs;
  }
  return marks;
}

}  // namespace tovrin::sim
