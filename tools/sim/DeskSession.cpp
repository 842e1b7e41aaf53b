#include "tools/sim/DeskSession.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>

#include "tools/sim/Listener.h"
#include "tools/sim/camera/LiveKeys.h"
#include "tools/sim/camera/ScriptedCamera.h"
#include "tools/sim/camera/SessionOwnership.h"

namespace tovrin::sim {

DeskSession::DeskSession(SessionSetup setup, std::function<void(const SimEvent&)> onEvent,
                         std::function<void()> onIdle)
    : setup_(std::move(setup)),
      onEvent_(std::move(onEvent)),
      onIdle_(std::move(onIdle)),
      service_(
          status_.camera, [this](const Delivery& delivery) { deliver(delivery); },
          [this](EventKind kind, const std::string& text) { emit(kind, text); }),
      program_(setup_.program,
               [this](EventKind kind, const std::string& text) { emit(kind, text); }) {
  status_.camera = setup_.camera;
  status_.hasProgram = program_.watching();
  status_.programStatus = program_.statusText();
}

DeskSession::~DeskSession() { stopListening(); }

int DeskSession::run() {
  while (!finished()) {
    const SimClock::time_point now = SimClock::now();
    runDueCommands(now);
    service_.expire(sinceListeningMs());
    if (status_.phase == ConnectionPhase::Ended) program_.driveStop(now, stopSignal_ != 0);
    if (finished()) break;
    onIdle_();
    pollOnce(now);
  }
  return exitCode_;
}

bool DeskSession::finished() const {
  if (status_.phase != ConnectionPhase::Ended) return false;
  if (program_.watching() && !program_.endNoted()) return false;
  // The live view stays up after the session so its last state can be read.
  return !setup_.live || quitRequested_;
}

// --- poll ------------------------------------------------------------------

int DeskSession::pollTimeoutMs(SimClock::time_point now) const {
  std::optional<SimClock::time_point> due;
  auto consider = [&due](SimClock::time_point at) {
    if (!due || at < *due) due = at;
  };
  if (status_.phase == ConnectionPhase::Connected && (!player_.empty() || !setup_.live)) {
    consider(setup_.listeningSince + player_.resumeAt());
  }
  const int64_t questionDue = questionDueMs(status_.camera);
  if (questionDue >= 0) consider(setup_.listeningSince + std::chrono::milliseconds(questionDue));
  if (const std::optional<SimClock::time_point> step = program_.nextStopStep()) consider(*step);
  if (!due) return -1;
  if (*due <= now) return 0;
  // Rounded up, so the loop does not wake a little early and spin.
  const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(*due - now);
  return static_cast<int>((wait.count() + 999) / 1000);
}

void DeskSession::pollOnce(SimClock::time_point now) {
  enum Source { Signals, Listen, Connection, Gpio, Output, Keys, PeerConnection };
  std::vector<pollfd> fds;
  std::vector<Source> sources;
  std::vector<std::size_t> peerIndex;
  auto watch = [&](int fd, short events, Source source, std::size_t index = 0) {
    if (fd < 0) return;
    fds.push_back(pollfd{fd, events, 0});
    sources.push_back(source);
    peerIndex.push_back(index);
  };
  watch(setup_.signals ? setup_.signals->readFd() : -1, POLLIN, Signals);
  watch(setup_.listenFd, POLLIN, Listen);
  watch(connection_.fd(), static_cast<short>(POLLIN | (connection_.hasUnsent() ? POLLOUT : 0)),
        Connection);
  watch(setup_.gpioFd, POLLIN, Gpio);
  watch(program_.outputFd(), POLLIN, Output);
  watch(setup_.live ? setup_.keysFd : -1, POLLIN, Keys);
  for (std::size_t i = 0; i < peers_.size(); ++i) {
    watch(peers_[i].connection.fd(), POLLIN, PeerConnection, i);
  }

  const int ready = poll(fds.data(), fds.size(), pollTimeoutMs(now));
  if (ready <= 0) return;  // timeout, or EINTR: the loop looks at the clock again

  for (std::size_t i = 0; i < fds.size(); ++i) {
    const short events = fds[i].revents;
    if (events == 0) continue;
    // An earlier handler may have closed this descriptor in this round.
    switch (sources[i]) {
      case Signals:
        handleSignals();
        break;
      case Listen:
        if (setup_.listenFd >= 0) accept(SimClock::now());
        break;
      case Connection:
        if (connection_.fd() != fds[i].fd) break;
        if (events & POLLOUT) connection_.flush();
        if (events & (POLLIN | POLLHUP | POLLERR)) readConnection();
        break;
      case Gpio:
        readGpio();
        break;
      case Output:
        if (program_.outputFd() == fds[i].fd && !program_.readOutput()) checkProgramEnded();
        break;
      case Keys:
        readKeys(SimClock::now());
        break;
      case PeerConnection:
        if (peerIndex[i] < peers_.size() && peers_[peerIndex[i]].connection.fd() == fds[i].fd) {
          readPeer(peerIndex[i]);
        }
        break;
    }
  }
}

// --- the connections --------------------------------------------------------

void DeskSession::accept(SimClock::time_point now) {
  const int fd = acceptConnection(setup_.listenFd);
  if (fd < 0) return;
  // The first connection is the program's, whose end ends the session; every
  // later one is another client of the same camera.
  if (status_.phase == ConnectionPhase::Connected) {
    peers_.push_back(Peer{nextPeer_++, ClientConnection(fd)});
    emit(EventKind::Client, "connection " + std::to_string(peers_.back().client) + " connected");
    return;
  }
  connection_ = ClientConnection(fd);
  status_.phase = ConnectionPhase::Connected;
  emit(EventKind::Connected, "");
  player_.start(setup_.live ? std::vector<ScriptCommand>{} : setup_.script, sinceListening(now));
}

void DeskSession::stopListening() {
  if (setup_.listenFd >= 0) close(setup_.listenFd);
  setup_.listenFd = -1;
}

void DeskSession::readConnection() {
  std::vector<Frame> frames;
  switch (connection_.receive(frames)) {
    case ClientConnection::Read::Nothing:
      return;
    case ClientConnection::Read::Closed:
      connection_.finish(frames);
      noteReceived(frames);
      connectionEnded();
      emit(EventKind::Closed, "by program");
      return;
    case ClientConnection::Read::Frames:
      for (const Frame& frame : frames) {
        emit(EventKind::Recv, frame.text);
        if (frame.isObject) service_.receive(kProgramClient, frame.text, sinceListeningMs());
      }
      return;
  }
}

// What came after the camera stopped answering: shown, not answered.
void DeskSession::noteReceived(const std::vector<Frame>& frames) {
  for (const Frame& frame : frames) emit(EventKind::Recv, frame.text);
}

void DeskSession::deliver(const Delivery& delivery) {
  if (delivery.client == kProgramClient) {
    sendText(delivery.text);
    return;
  }
  for (Peer& peer : peers_) {
    if (peer.client == delivery.client) sendToPeer(peer, delivery.text);
  }
}

void DeskSession::readPeer(std::size_t index) {
  Peer& peer = peers_[index];
  const std::string who = "connection " + std::to_string(peer.client);
  std::vector<Frame> frames;
  const ClientConnection::Read read = peer.connection.receive(frames);
  if (read == ClientConnection::Read::Nothing) return;
  if (read == ClientConnection::Read::Closed) {
    peer.connection.close();
    service_.leave(peer.client);
    emit(EventKind::Client, who + " closed");
    peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(index));
    return;
  }
  const int client = peer.client;  // answering may add or drop peers
  for (const Frame& frame : frames) {
    emit(EventKind::Client, who + " sent " + frame.text);
    if (frame.isObject) service_.receive(client, frame.text, sinceListeningMs());
  }
}

void DeskSession::sendToPeer(Peer& peer, const std::string& text) {
  emit(EventKind::Client, "connection " + std::to_string(peer.client) + " got " + text);
  // Another client reads what it is sent; one that does not is not waited for
  // (its connection is never watched for room to write).
  peer.connection.send(text);
}

void DeskSession::sendText(const std::string& text) {
  if (status_.phase != ConnectionPhase::Connected) return;
  status_.lastSent = text;
  emit(EventKind::Send, text);
  connection_.send(text);
}

void DeskSession::endConnection(EventKind how) {
  std::vector<Frame> frames;
  connection_.drainAndClose(how == EventKind::Reset, frames);
  noteReceived(frames);
  connectionEnded();
  emit(how, "");
}

void DeskSession::connectionEnded() {
  connection_.close();
  player_.clear();
  stopListening();
  peers_.clear();
  status_.phase = ConnectionPhase::Ended;
}

// --- script and keys --------------------------------------------------------

void DeskSession::runDueCommands(SimClock::time_point now) {
  while (status_.phase == ConnectionPhase::Connected) {
    const std::optional<ScriptCommand> command =
        player_.next(sinceListening(now), status_.camera.mode);
    if (!command) break;
    execute(*command);
  }
  // A script that runs out without close or reset closes once its last wait is over.
  if (!setup_.live && status_.phase == ConnectionPhase::Connected &&
      player_.ranOut(sinceListening(now))) {
    endConnection(EventKind::Closed);
  }
}

void DeskSession::execute(const ScriptCommand& command) {
  switch (command.kind) {
    case CommandKind::Close:
      endConnection(EventKind::Closed);
      break;
    case CommandKind::Reset:
      endConnection(EventKind::Reset);
      break;
    case CommandKind::Client:
      service_.playClient(command, sinceListeningMs());
      break;
    default:
      status_.camera.clockMs = sinceListeningMs();
      if (const std::optional<std::string> text = playOnCamera(command, status_.camera))
        sendText(*text);
      break;
  }
}

void DeskSession::enqueueLive(const ScriptCommand& command, SimClock::time_point now) {
  if (status_.phase != ConnectionPhase::Connected) {
    // Nobody to notify, but the mode still counts for the next system_mode query.
    if (command.kind == CommandKind::Switch) {
      status_.camera.mode = command.mode;
      status_.camera.reportedName.clear();
    }
    return;
  }
  player_.enqueue(command, sinceListening(now));
}

void DeskSession::readKeys(SimClock::time_point now) {
  char keys[64];
  const ssize_t count = read(setup_.keysFd, keys, sizeof keys);
  if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (count <= 0) {
    // The terminal went away: nobody is left to press q.
    setup_.keysFd = -1;
    requestQuit(0);
    return;
  }
  for (ssize_t i = 0; i < count; ++i) {
    const std::optional<KeyPress> press = keyPress(keys[i]);
    if (!press) continue;
    if (press->action == KeyAction::Quit) {
      requestQuit(0);
    } else {
      enqueueLive(press->command, now);
    }
  }
}

// --- GPIO, the program and stopping -----------------------------------------

void DeskSession::readGpio() {
  char buffer[4096];
  const ssize_t count = read(setup_.gpioFd, buffer, sizeof buffer);
  if (count <= 0) return;  // EAGAIN; our own write end keeps end-of-file away
  std::vector<std::string> writes;
  const std::size_t skippedBefore = leds_.skippedBytes();
  leds_.feed(buffer, static_cast<std::size_t>(count), writes);
  if (leds_.skippedBytes() != skippedBefore) {
    std::fprintf(stderr, "tovrin-sim: skipped %zu bytes in the GPIO file that are no pin record\n",
                 leds_.skippedBytes() - skippedBefore);
  }
  for (int led = 0; led < kLedCount; ++led) status_.leds[led] = leds_.state(led);
  for (const std::string& write : writes) emit(EventKind::Led, write);
}

void DeskSession::checkProgramEnded() {
  if (program_.endNoted() || !program_.checkEnded()) return;
  status_.programStatus = program_.statusText();
  if (status_.phase == ConnectionPhase::Listening && !setup_.live) {
    std::fprintf(stderr, "tovrin-sim: the program ended before it connected\n");
    exitCode_ = 1;
    stopListening();
    status_.phase = ConnectionPhase::Ended;
  }
}

void DeskSession::handleSignals() {
  for (int signalNumber : setup_.signals->take()) {
    if (signalNumber == SIGCHLD) {
      checkProgramEnded();
    } else if (signalNumber == SIGWINCH) {
      // Nothing to do here: the live view reads the size on each redraw.
    } else if (stopSignal_ != 0 && program_.watching()) {
      program_.killNow();
    } else {
      requestQuit(signalNumber);
    }
  }
}

void DeskSession::requestQuit(int stopSignal) {
  if (stopSignal != 0) {
    stopSignal_ = stopSignal;
    exitCode_ = 128 + stopSignal;
  }
  quitRequested_ = true;
  if (status_.phase == ConnectionPhase::Connected) endConnection(EventKind::Closed);
  if (status_.phase == ConnectionPhase::Listening) {
    stopListening();
    status_.phase = ConnectionPhase::Ended;
  }
}

ScriptPlayer::Time DeskSession::sinceListening(SimClock::time_point at) const {
  return std::chrono::duration_cast<ScriptPlayer::Time>(at - setup_.listeningSince);
}

int64_t DeskSession::sinceListeningMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SimClock::now() -
                                                               setup_.listeningSince)
      .count();
}

void DeskSession::emit(EventKind kind, const std::string& text) {
  onEvent_(SimEvent{static_cast<int>(sinceListeningMs()), kind, text});
}

}  // namespace tovrin::sim
