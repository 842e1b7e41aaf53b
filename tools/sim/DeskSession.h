#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tools/sim/ChildProcess.h"
#include "tools/sim/ClientConnection.h"
#include "tools/sim/ProgramWatch.h"
#include "tools/sim/SignalPipe.h"
#include "tools/sim/camera/CameraProtocol.h"
#include "tools/sim/camera/CameraService.h"
#include "tools/sim/camera/GpioRecords.h"
#include "tools/sim/camera/Script.h"
#include "tools/sim/camera/ScriptPlayer.h"
#include "tools/sim/camera/SimEvent.h"

namespace tovrin::sim {

using SimClock = std::chrono::steady_clock;

enum class ConnectionPhase { Listening, Connected, Ended };

// What the live view shows besides the event history.
struct SessionStatus {
  ConnectionPhase phase = ConnectionPhase::Listening;
  CameraState camera;
  // Per kLeds entry: -1 not written yet, 0 dark, 1 lit.
  int leds[kLedCount] = {-1, -1, -1, -1};
  std::string lastSent;
  bool hasProgram = false;
  std::string programStatus;  // "running", or its exit status once it ended
};

struct SessionSetup {
  bool live = false;
  std::vector<ScriptCommand> script;  // played from the moment the program connects
  CameraState camera;
  SimClock::time_point listeningSince;
  int listenFd = -1;                // taken over (and closed) by the session
  int gpioFd = -1;                  // read end of the GPIO FIFO, or -1; stays the caller's
  int keysFd = -1;                  // live mode: the terminal
  ChildProcess* program = nullptr;  // started by the caller, stopped by the session
  SignalPipe* signals = nullptr;
};

// The one poll() loop and its conductor: it accepts the program's connection
// (and others beside it), hands what they send to the camera's service, plays
// the script or the keys, reads the GPIO FIFO and watches the program, which it
// stops at the end.
class DeskSession {
 public:
  // `onIdle` runs each time the loop is about to wait: the live view redraws
  // then, after the answers have gone out, not on each event.
  DeskSession(SessionSetup setup, std::function<void(const SimEvent&)> onEvent,
              std::function<void()> onIdle);
  ~DeskSession();
  DeskSession(const DeskSession&) = delete;
  DeskSession& operator=(const DeskSession&) = delete;

  // Runs until the session is over and the program has ended; returns the
  // simulator's exit status.
  int run();

  const SessionStatus& status() const { return status_; }

 private:
  bool finished() const;
  void pollOnce(SimClock::time_point now);
  int pollTimeoutMs(SimClock::time_point now) const;

  // Another connection beside the program's, numbered as SessionOwnership.h has it.
  struct Peer {
    int client = 0;
    ClientConnection connection;
  };

  void accept(SimClock::time_point now);
  void readConnection();
  void noteReceived(const std::vector<Frame>& frames);
  void deliver(const Delivery& delivery);
  void readPeer(std::size_t index);
  void sendToPeer(Peer& peer, const std::string& text);
  void sendText(const std::string& text);
  void endConnection(EventKind how);
  // The program's connection is gone; the session ends with it, and so do what
  // was queued and the other clients' connections.
  void connectionEnded();
  void stopListening();

  void runDueCommands(SimClock::time_point now);
  void execute(const ScriptCommand& command);
  void enqueueLive(const ScriptCommand& command, SimClock::time_point now);
  void readKeys(SimClock::time_point now);

  void readGpio();
  void checkProgramEnded();
  void handleSignals();
  void requestQuit(int stopSignal);

  ScriptPlayer::Time sinceListening(SimClock::time_point at) const;
  int64_t sinceListeningMs() const;
  void emit(EventKind kind, const std::string& text);

  SessionSetup setup_;
  std::function<void(const SimEvent&)> onEvent_;
  std::function<void()> onIdle_;
  SessionStatus status_;
  int exitCode_ = 0;

  CameraService service_;
  ClientConnection connection_;
  std::vector<Peer> peers_;
  int nextPeer_ = 1;
  ScriptPlayer player_;
  LedPanel leds_;
  ProgramWatch program_;

  bool quitRequested_ = false;
  int stopSignal_ = 0;
};

}  // namespace tovrin::sim
