// The page's way into a session of the program against the camera the page
// plays. Texts go out as JSON, held until the next call of the same kind.

#include <emscripten/emscripten.h>
#include <json/json.h>

#include <cstdint>
#include <string>

#include "studio/StudioSession.h"
#include "tools/sim/TimelineMarks.h"
#include "tools/sim/TimelineSvg.h"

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

const char* ledState(int state) {
  if (state < 0) return "unset";
  return state ? "lit" : "dark";
}

}  // namespace

extern "C" {

// mode: 0 capture, 1 record.
EMSCRIPTEN_KEEPALIVE void studio_start(const char* bytes, int size, int mode) {
  session().start(std::string(bytes, static_cast<std::size_t>(size)),
                  mode == 1 ? CameraMode::Record : CameraMode::Capture);
}

EMSCRIPTEN_KEEPALIVE void studio_advance(int ms) {
  if (ms > 0) session().advance(static_cast<uint32_t>(ms));
}

// 0 capture, 1 record, 2 double switch, 3 client disconnect, 4 another client
// takes (or gives back) the session.
EMSCRIPTEN_KEEPALIVE void studio_act(int action) {
  if (action < 0 || action > 4) return;
  session().act(static_cast<DeskAction>(action));
}

// The camera and the LEDs now, and the events from index `from` on.
EMSCRIPTEN_KEEPALIVE const char* studio_state(int from) {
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
    led["state"] = ledState(studio.leds()[i]);
    state["leds"].append(led);
  }
  const std::vector<SimEvent>& events = studio.events();
  state["eventCount"] = static_cast<Json::UInt64>(events.size());
  state["events"] = Json::Value(Json::arrayValue);
  for (std::size_t i = from < 0 ? 0 : static_cast<std::size_t>(from); i < events.size(); ++i) {
    Json::Value event(Json::objectValue);
    event["ms"] = events[i].ms;
    event["kind"] = eventKindName(events[i].kind);
    event["line"] = timelineLine(events[i]);
    state["events"].append(event);
  }
  return hold(out, compact(state));
}

EMSCRIPTEN_KEEPALIVE const char* studio_timeline(const char* title) {
  static std::string out;
  return hold(out, timelineSvg(timelineMarks(session().events()), title));
}

}  // extern "C"
