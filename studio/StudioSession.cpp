#include "studio/StudioSession.h"

#include <algorithm>
#include <fstream>
#include <iostream>

#include "platform/StandardStreams.h"
#include "studio/PageWorld.h"
#include "tools/sim/camera/LiveKeys.h"
#include "tools/sim/camera/ScriptedCamera.h"

namespace tovrin::studio {

// The page plays the simulator's camera; a name both it and the program
// define would be ambiguous here, not silently the program's.
using namespace sim;

namespace {

// Where the program looks for its presets when it cannot name its own file.
constexpr const char* kConfigPath = "tovrin.json";

// The kLeds entry an LED event ("<led> on", "<led> off") is about, or -1.
int ledNamed(const std::string& text) {
  for (int i = 0; i < kLedCount; ++i) {
    // Compares everything before the first space with the whole name, so a name that merely begins
    // another does not match.
    if (text.compare(0, text.find(' '), kLeds[i].name) == 0) return i;
  }
  return -1;
}

}  // namespace

StudioSession::StudioSession() { savedLog_ = std::cout.rdbuf(&log_); }

// The program goes first, so that anything it prints while being destroyed still lands in log_;
// std::cout must have its own buffer back before log_ is gone.
StudioSession::~StudioSession() {
  program_.reset();
  std::cout.rdbuf(savedLog_);
}

void StudioSession::start(const std::string& config, CameraMode mode,
                          const CameraSettings& settings) {
  program_.reset();
  readLog();
  PageWorld& world = pageWorld();
  world = PageWorld();
  camera_ = CameraState();
  camera_.mode = mode;
  camera_.settings = settings;
  connected_ = false;

  framer_ = StreamFramer();
  leds_ = LedPanel();
  player_ = ScriptPlayer();
  events_.clear();
  firstEvent_ = 0;
  keptBytes_ = 0;
  for (std::string& led : droppedLed_) led.clear();
  readable_ = ProgramLogFilter();
  logLines_ = LineSplitter();

  std::ofstream(kConfigPath, std::ios::binary | std::ios::trunc) << config;
  stopRequested = 0;
  reloadRequested = 0;
  // What run() does before its loop, which the page turns one pass at a time.
  program_ = std::make_unique<ModeController>();
  if (program_->start()) {
    connected_ = true;
    emit(EventKind::Connected, "");
  } else {
    program_.reset();
    emit(EventKind::Exit, "0");
  }
  readLog();
}

void StudioSession::advance(uint32_t ms) {
  for (uint32_t i = 0; i < ms; ++i) tick();
}

uint32_t StudioSession::nowMs() const { return pageWorld().nowMs; }

void StudioSession::tick() {
  PageWorld& world = pageWorld();
  ++world.nowMs;
  runDueCommands();
  if (program_) {
    program_->runPass();
    if (stopRequested != 0) {
      // The end of run(): the loop has stopped.
      program_->finish();
      readFromProgram();
      readLog();
      program_.reset();
      emit(EventKind::Exit, "0");
      return;
    }
  }
  readFromProgram();
  readLog();
}

void StudioSession::act(DeskAction action) {
  const char keys[] = {'c', 'r', 'd', 'x'};
  ScriptCommand command;
  if (action == DeskAction::OtherClient) {
    command.kind = CommandKind::Client;
    command.take = !camera_.otherClientHolds;
  } else {
    command = keyPress(keys[static_cast<int>(action)])->command;
  }
  if (!connected_) {
    // Nobody to notify, but the mode still counts for the next system_mode query.
    if (command.kind == CommandKind::Switch) camera_.mode = command.mode;
    if (command.kind == CommandKind::Client) camera_.otherClientHolds = command.take;
    return;
  }
  player_.enqueue(command, now());
  runDueCommands();
}

ScriptPlayer::Time StudioSession::now() const { return std::chrono::milliseconds(nowMs()); }

void StudioSession::runDueCommands() {
  while (connected_) {
    const std::optional<ScriptCommand> command = player_.next(now(), camera_.mode);
    if (!command) break;
    execute(*command);
  }
}

// As the simulator plays a script line.
void StudioSession::execute(const ScriptCommand& command) {
  switch (command.kind) {
    case CommandKind::Close:
    case CommandKind::Reset:
      break;
    default:
      if (const std::optional<std::string> text = playOnCamera(command, camera_))
        sendToProgram(*text);
      break;
  }
}

void StudioSession::sendToProgram(const std::string& text) {
  if (!connected_) return;
  emit(EventKind::Send, text);
  pageWorld().toProgram += text;
}

void StudioSession::readFromProgram() {
  PageWorld& world = pageWorld();
  if (!world.gpioRecords.empty()) {
    std::vector<std::string> writes;
    leds_.feed(world.gpioRecords.data(), world.gpioRecords.size(), writes);
    world.gpioRecords.clear();
    for (const std::string& write : writes) emit(EventKind::Led, write);
  }
  if (!world.toCamera.empty()) {
    std::vector<Frame> frames;
    framer_.feed(world.toCamera.data(), world.toCamera.size(), frames);
    world.toCamera.clear();
    for (const Frame& frame : frames) {
      emit(EventKind::Recv, frame.text);
      if (!frame.isObject) continue;
      const std::optional<Answer> reply = answerTo(frame.text, camera_);
      if (!reply) continue;
      sendToProgram(reply->text);
      if (reply->rval != 0) emit(EventKind::Refused, refusalText(*reply) + ": " + frame.text);
    }
  }
  if (connected_ && !world.linkOpen) programClosedConnection();
}

void StudioSession::programClosedConnection() {
  std::vector<Frame> frames;
  framer_.finish(frames);
  for (const Frame& frame : frames) emit(EventKind::Recv, frame.text);
  connected_ = false;
  player_.clear();
  pageWorld().cameraListening = false;
  emit(EventKind::Closed, "by program");
}

void StudioSession::readLog() {
  const std::string text = log_.str();
  if (text.empty()) return;
  log_.str("");
  std::vector<std::string> lines;
  logLines_.feed(text.data(), text.size(), lines);
  for (const std::string& line : lines) emit(EventKind::Log, line);
}

void StudioSession::emit(EventKind kind, const std::string& text) {
  const bool worthReading = kind != EventKind::Log || readable_.shows(text);
  events_.push_back(StoredEvent{SimEvent{static_cast<int>(nowMs()), kind, text}, worthReading});
  keptBytes_ += text.size();
  // The newest always stays, however large.
  while (events_.size() > 1 && (events_.size() > kKeptEvents || keptBytes_ > kKeptEventBytes)) {
    const SimEvent& oldest = events_.front().event;
    if (oldest.kind == EventKind::Led) {
      const int led = ledNamed(oldest.text);
      // Drops run from oldest to newest, so this ends up as the LED's latest dropped write, which
      // eventsFrom falls back on.
      if (led >= 0) droppedLed_[led] = oldest.text;
    }
    // Must come before pop_front, since `oldest` refers into the front element.
    keptBytes_ -= oldest.text.size();
    events_.pop_front();
    ++firstEvent_;
  }
}

const StoredEvent* StudioSession::event(uint64_t number) const {
  if (number < firstEvent_ || number >= nextEvent()) return nullptr;
  // Numbers survive dropping because firstEvent_ rises with each drop: when it is 100, event 103
  // is at index 3.
  return &events_[static_cast<std::size_t>(number - firstEvent_)];
}

std::vector<SimEvent> StudioSession::eventsFrom(int fromMs) const {
  // A binary search is enough, as events are appended in clock order.
  const auto start =
      std::lower_bound(events_.begin(), events_.end(), fromMs,
                       [](const StoredEvent& stored, int ms) { return stored.event.ms < ms; });
  // Each LED's last write before the window, looking back no further than needed.
  std::string before[kLedCount];
  int missing = kLedCount;
  // Walking backwards, the first write met for an LED is its latest; the walk ends early once each
  // LED has one.
  for (auto at = start; at != events_.begin() && missing > 0;) {
    const SimEvent& earlier = (--at)->event;
    if (earlier.kind != EventKind::Led) continue;
    const int led = ledNamed(earlier.text);
    if (led >= 0 && before[led].empty()) {
      before[led] = earlier.text;
      --missing;
    }
  }
  std::vector<SimEvent> events;
  for (int i = 0; i < kLedCount; ++i) {
    const std::string& text = before[i].empty() ? droppedLed_[i] : before[i];
    // Stamped just before the window, so that its opening state is known: for a window from 5000,
    // an LED last written at 3200 appears at 4999. An LED never written adds nothing.
    if (!text.empty()) events.push_back(SimEvent{fromMs - 1, EventKind::Led, text});
  }
  for (auto at = start; at != events_.end(); ++at) events.push_back(at->event);
  return events;
}

}  // namespace tovrin::studio
