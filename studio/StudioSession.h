#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ModeController.h"
#include "tools/sim/camera/CameraProtocol.h"
#include "tools/sim/camera/CameraService.h"
#include "tools/sim/camera/GpioRecords.h"
#include "tools/sim/camera/LineSplitter.h"
#include "tools/sim/camera/ProgramLog.h"
#include "tools/sim/camera/Script.h"
#include "tools/sim/camera/ScriptPlayer.h"
#include "tools/sim/camera/SimEvent.h"
#include "tools/sim/camera/StreamFramer.h"

namespace tovrin::studio {

// One event of the session as the page keeps it.
struct StoredEvent {
  sim::SimEvent event;
  // A log line a person reads (not the configuration's dump, not a message's
  // echo); every other event is true.
  bool worthReading = true;
};

// What the page keeps of a session, whatever its length: the newest events up
// to a count and a size, so that an hour of LEDs stepping every 5 ms or a
// megabyte message sent on every switch costs no more than a minute of them.
constexpr std::size_t kKeptEvents = 20000;
constexpr std::size_t kKeptEventBytes = 8u << 20;

// What the buttons (and keys) on the page do to the camera.
enum class DeskAction { Capture, Record, Double, Disconnect, OtherClient };

// The program's own controller against the simulator's camera and its service,
// which the page plays as tovrin-sim does, on the page's clock. The page calls advance() with the
// time that passed; each millisecond the camera does what is due and the
// program runs one pass of its loop.
class StudioSession {
 public:
  StudioSession();
  ~StudioSession();
  StudioSession(const StudioSession&) = delete;
  StudioSession& operator=(const StudioSession&) = delete;

  // A new program with `config` as its tovrin.json, against a camera in `mode`
  // that has `settings`.
  void start(const std::string& config, sim::CameraMode mode, const sim::CameraSettings& settings);
  void advance(uint32_t ms);
  void act(DeskAction action);

  uint32_t nowMs() const;
  bool programRunning() const { return program_ != nullptr; }
  bool connected() const { return connected_; }
  // The other client (the button's) holds the session, or is asking for it.
  bool otherClientHolds() const {
    return camera_.holder == sim::kScriptClient || camera_.asking == sim::kScriptClient;
  }
  const sim::CameraState& camera() const { return camera_; }
  // Per kLeds entry: -1 not written yet, 0 dark, 1 lit.
  int led(int index) const { return leds_.state(index); }
  // Events are numbered from the session's start; the oldest are let go (see
  // kKeptEvents), so the kept ones run from firstEvent() to nextEvent() - 1.
  uint64_t firstEvent() const { return firstEvent_; }
  uint64_t nextEvent() const { return firstEvent_ + events_.size(); }
  // Null when `number` was let go or has not happened.
  const StoredEvent* event(uint64_t number) const;
  // The kept events from `fromMs` on, after one LED write per LED that gives
  // its state at `fromMs`: what timelineMarks(events, fromMs, ...) needs.
  std::vector<sim::SimEvent> eventsFrom(int fromMs) const;
  // The time of the oldest kept event.
  int firstKeptMs() const { return events_.empty() ? 0 : events_.front().event.ms; }

 private:
  void tick();
  void runDueCommands();
  void execute(const sim::ScriptCommand& command);
  sim::ScriptPlayer::Time now() const;
  void sendToProgram(const std::string& text);
  void readFromProgram();
  void programClosedConnection();
  void readLog();
  void emit(sim::EventKind kind, const std::string& text);

  std::unique_ptr<ModeController> program_;
  std::stringbuf log_;
  std::streambuf* savedLog_ = nullptr;
  sim::LineSplitter logLines_;

  sim::CameraState camera_;
  // Made anew for each session, on camera_.
  std::optional<sim::CameraService> service_;
  bool connected_ = false;
  sim::StreamFramer framer_;
  sim::LedPanel leds_;
  sim::ScriptPlayer player_;
  sim::ProgramLogFilter readable_;
  std::deque<StoredEvent> events_;
  uint64_t firstEvent_ = 0;
  std::size_t keptBytes_ = 0;
  // Per kLeds entry, the last LED write let go, for the state before the kept ones.
  std::string droppedLed_[sim::kLedCount];
};

}  // namespace tovrin::studio
