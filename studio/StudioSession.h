#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ModeController.h"
#include "tools/sim/CameraProtocol.h"
#include "tools/sim/GpioRecords.h"
#include "tools/sim/LineSplitter.h"
#include "tools/sim/Script.h"
#include "tools/sim/SimEvent.h"
#include "tools/sim/StreamFramer.h"

// What the buttons (and keys) on the page do to the camera.
enum class DeskAction { Capture, Record, Double, Disconnect, OtherClient };

// The program's own controller against a camera the page plays, with the
// simulator's answers, on the page's clock. The page calls advance() with the
// time that passed; each millisecond the camera does what is due and the
// program runs one pass of its loop.
class StudioSession {
 public:
  StudioSession();
  ~StudioSession();
  StudioSession(const StudioSession&) = delete;
  StudioSession& operator=(const StudioSession&) = delete;

  // A new program with `config` as its tovrin.json, against a camera in `mode`.
  void start(const std::string& config, CameraMode mode);
  void advance(uint32_t ms);
  void act(DeskAction action);

  uint32_t nowMs() const;
  bool programRunning() const { return program_ != nullptr; }
  bool connected() const { return connected_; }
  bool otherClientHolds() const { return camera_.otherClientHolds; }
  const CameraState& camera() const { return camera_; }
  // Per kLeds entry: -1 not written yet, 0 dark, 1 lit.
  const int* leds() const { return leds_; }
  const std::vector<SimEvent>& events() const { return events_; }

 private:
  void tick();
  void runDueCommands();
  void execute(const ScriptCommand& command);
  void sendToProgram(const std::string& text);
  void readFromProgram();
  void programClosedConnection();
  void readLog();
  void emit(EventKind kind, const std::string& text);

  std::unique_ptr<ModeController> program_;
  std::stringbuf log_;
  std::streambuf* savedLog_ = nullptr;
  LineSplitter logLines_;

  CameraState camera_;
  bool connected_ = false;
  StreamFramer framer_;
  GpioDecoder gpio_;
  int leds_[kLedCount] = {-1, -1, -1, -1};
  std::deque<ScriptCommand> pending_;
  uint32_t resumeAtMs_ = 0;
  std::vector<SimEvent> events_;
};
