// The page's way into a session of the program against the camera the page
// plays. Texts go out as JSON, held until the next call of the same kind.

#include <emscripten/emscripten.h>
#include <json/json.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "studio/StudioSession.h"
#include "tools/sim/camera/CameraSettings.h"
#include "tools/sim/camera/TimelineMarks.h"
#include "tools/sim/camera/TimelineSvg.h"

namespace tovrin::studio {

// The page plays the simulator's camera; a name both it and the program
// define would be ambiguous here, not silently the program's.
using namespace sim;

namespace {

StudioSession& session() {
  static StudioSession studio;
  return studio;
}

std::string compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

const char* hold(std::string& slot, std::string text) {
  slot = std::move(text);
  return slot.c_str();
}

// How much of an event's text the page is sent at once; the rest on asking.
constexpr std::size_t kShownLineBytes = 600;
// The most events one call hands the page.
constexpr uint64_t kSentEvents = 2000;

// The first `size` bytes of `line` or fewer, not cutting a UTF-8 sequence.
std::string shortened(const std::string& line, std::size_t size) {
  if (line.size() <= size) return line;
  while (size > 0 && (static_cast<unsigned char>(line[size]) & 0xc0) == 0x80) --size;
  return line.substr(0, size);
}

const char* ledState(int state) {
  if (state < 0) return "unset";
  return state ? "lit" : "dark";
}

}  // namespace

const char* startSession(const char* bytes, int size, int mode, const char* camera,
                         int cameraSize) {
  static std::string out;
  CameraSettings settings = defaultCameraSettings();
  std::string problem;
  if (cameraSize > 0 &&
      !parseCameraSettings(std::string(camera, static_cast<std::size_t>(cameraSize)), settings,
                           problem)) {
    return hold(out, problem.empty() ? "not a camera settings document" : problem);
  }
  session().start(std::string(bytes, static_cast<std::size_t>(size)),
                  mode == 1 ? CameraMode::Record : CameraMode::Capture, settings);
  return hold(out, "");
}

void advance(int ms) {
  if (ms > 0) session().advance(static_cast<uint32_t>(ms));
}

void act(int action) {
  if (action < 0 || action > 4) return;
  session().act(static_cast<DeskAction>(action));
}

const char* sessionState(double from) {
  static std::string out;
  const StudioSession& studio = session();
  Json::Value state(Json::objectValue);
  state["now"] = studio.nowMs();
  state["running"] = studio.programRunning();
  state["connected"] = studio.connected();
  state["otherClient"] = studio.otherClientHolds();
  state["mode"] = modeName(studio.camera().mode);
  state["leds"] = Json::Value(Json::arrayValue);
  for (int i = 0; i < kLedCount; ++i) {
    Json::Value led(Json::objectValue);
    led["name"] = kLeds[i].name;
    led["state"] = ledState(studio.led(i));
    state["leds"].append(led);
  }
  state["firstEvent"] = static_cast<double>(studio.firstEvent());
  state["nextEvent"] = static_cast<double>(studio.nextEvent());
  state["events"] = Json::Value(Json::arrayValue);
  uint64_t first = from > static_cast<double>(studio.firstEvent()) ? static_cast<uint64_t>(from)
                                                                   : studio.firstEvent();
  // The panes hold fewer than this, so a long step between two calls need not
  // cost the page a hundred thousand events it would not show.
  if (studio.nextEvent() - first > kSentEvents) {
    state["skipped"] = static_cast<double>(studio.nextEvent() - kSentEvents - first);
    first = studio.nextEvent() - kSentEvents;
  }
  for (uint64_t number = first; number < studio.nextEvent(); ++number) {
    const StoredEvent& stored = *studio.event(number);
    const SimEvent& whole = stored.event;
    // Cut before the line is made: making one of a megabyte message costs more
    // than the page may wait.
    const bool cut = whole.text.size() > kShownLineBytes;
    Json::Value event(Json::objectValue);
    event["number"] = static_cast<double>(number);
    event["ms"] = whole.ms;
    event["kind"] = eventKindName(whole.kind);
    event["line"] = timelineLine(
        cut ? SimEvent{whole.ms, whole.kind, shortened(whole.text, kShownLineBytes)} : whole);
    if (cut) event["length"] = static_cast<Json::UInt64>(whole.text.size());
    event["readable"] = stored.worthReading;
    state["events"].append(event);
  }
  return hold(out, compact(state));
}

const char* eventLine(double number) {
  static std::string out;
  const StoredEvent* stored = session().event(static_cast<uint64_t>(number));
  return hold(out, stored ? timelineLine(stored->event) : "");
}

const char* timeline(const char* title, int windowMs) {
  static std::string out;
  const StudioSession& studio = session();
  const int now = static_cast<int>(studio.nowMs());
  const int from = windowMs > 0 ? std::max(0, now - windowMs) : studio.firstKeptMs();
  return hold(out, timelineSvg(timelineMarks(studio.eventsFrom(from), from, now), title));
}

}  // namespace tovrin::studio

// The page's way in: C names, kept out of any namespace.
extern "C" {

// mode: 0 capture, 1 record. The camera has the settings of the camera
// settings document `camera` (the default camera's when it is empty). What is
// wrong with the document, or "" when the program started.
EMSCRIPTEN_KEEPALIVE const char* studio_start(const char* bytes, int size, int mode,
                                              const char* camera, int cameraSize) {
  return tovrin::studio::startSession(bytes, size, mode, camera, cameraSize);
}

EMSCRIPTEN_KEEPALIVE void studio_advance(int ms) { tovrin::studio::advance(ms); }

// 0 capture, 1 record, 2 double switch, 3 client disconnect, 4 another client
// takes (or gives back) the session.
EMSCRIPTEN_KEEPALIVE void studio_act(int action) { tovrin::studio::act(action); }

// The camera and the LEDs now, and the kept events from number `from` on (the
// newest kSentEvents of them, with "skipped" saying how many came before), each
// text shortened to kShownLineBytes with its whole length in bytes said.
EMSCRIPTEN_KEEPALIVE const char* studio_state(double from) {
  return tovrin::studio::sessionState(from);
}

// The whole line of event `number`, or "" when it is no longer kept.
EMSCRIPTEN_KEEPALIVE const char* studio_event_line(double number) {
  return tovrin::studio::eventLine(number);
}

// The picture of the last `windowMs` of the session, or of all that is kept
// when `windowMs` is 0.
EMSCRIPTEN_KEEPALIVE const char* studio_timeline(const char* title, int windowMs) {
  return tovrin::studio::timeline(title, windowMs);
}

}  // extern "C"
