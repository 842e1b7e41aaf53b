#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/sim/CameraProtocol.h"
#include "tools/sim/ChildProcess.h"
#include "tools/sim/GpioRecords.h"
#include "tools/sim/LineSplitter.h"
#include "tools/sim/Script.h"
#include "tools/sim/SharedSession.h"
#include "tools/sim/SignalPipe.h"
#include "tools/sim/SimEvent.h"
#include "tools/sim/StreamFramer.h"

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

// The one poll() loop: serves the connection, plays the script or the keys, reads
// the GPIO FIFO and the program's output, and stops the program at the end.
class CameraSession {
 public:
  // `onIdle` runs each time the loop is about to wait: the live view redraws
  // then, after the answers have gone out, not on each event.
  CameraSession(SessionSetup setup, std::function<void(const SimEvent&)> onEvent,
                std::function<void()> onIdle);
  ~CameraSession();
  CameraSession(const CameraSession&) = delete;
  CameraSession& operator=(const CameraSession&) = delete;

  // Runs until the session is over and the program has ended; returns the
  // simulator's exit status.
  int run();

  const SessionStatus& status() const { return status_; }

 private:
  bool finished() const;
  void pollOnce(SimClock::time_point now);
  int pollTimeoutMs(SimClock::time_point now) const;

  // Another connection beside the program's: its own bytes and session state.
  struct Peer {
    int client = 0;  // its number in SharedSession.h
    int fd = -1;
    StreamFramer framer;
    std::string unsent;
  };

  void acceptProgram(SimClock::time_point now);
  void readConnection();
  void handleFrames(const std::vector<Frame>& frames, bool answer);
  // One message from `client`, answered through the shared session.
  void answerFrame(int client, const Frame& frame);
  void deliver(const std::vector<Delivery>& deliveries);
  void scriptClientGets(const std::string& text);
  void playClient(const ScriptCommand& command);
  void readPeer(std::size_t index);
  void sendToPeer(Peer& peer, const std::string& text);
  void closePeers();
  int64_t sinceListeningMs() const;
  void sendText(const std::string& text);
  void flushOutput();
  void programClosedConnection();
  void endConnection(EventKind how);
  // Closes the program's connection; the session ends with it, and so do what
  // waited to be sent and the other clients' connections.
  void closeProgramConnection();
  void stopListening();

  void runDueCommands(SimClock::time_point now);
  void execute(const ScriptCommand& command);
  void enqueueLive(const ScriptCommand& command, SimClock::time_point now);

  void readGpio();
  enum class OutputRead { Data, Empty, Ended };
  void readProgramOutput();
  OutputRead readProgramOutputOnce();
  void checkProgramEnded();
  void driveProgramStop(SimClock::time_point now);

  void readKeys(SimClock::time_point now);
  void handleSignals();
  void requestQuit(int stopSignal);

  void emit(EventKind kind, const std::string& text);

  SessionSetup setup_;
  std::function<void(const SimEvent&)> onEvent_;
  std::function<void()> onIdle_;
  SessionStatus status_;
  int exitCode_ = 0;

  int connectionFd_ = -1;
  StreamFramer framer_;
  std::string unsent_;

  std::vector<Peer> peers_;
  int nextPeer_ = 1;
  // The other client a script plays: whether it answers 1793 questions.
  bool scriptClientAnswers_ = true;
  // The program's last token request, shown with a refusal sent later.
  std::string lastSessionRequest_;

  std::deque<ScriptCommand> pending_;
  SimClock::time_point resumeAt_;

  GpioDecoder gpio_;
  LineSplitter programLines_;
  bool programEndReported_ = false;
  bool stopStarted_ = false;
  SimClock::time_point terminateAt_;
  bool terminateSent_ = false;
  SimClock::time_point killAt_;
  bool killSent_ = false;

  bool quitRequested_ = false;
  int stopSignal_ = 0;
};
