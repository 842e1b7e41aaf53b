/*
 * Plays the camera's end of a control connection in one poll() loop. Each round plays due script
 * commands, lets an unanswered question expire, moves the program's shutdown along and then waits
 * for a descriptor or the next deadline. Received bytes become frames, frames are answered from
 * the one camera state that the program, further connections and a scripted client share, and
 * deliver() routes the answers by client number. The phase only moves forward, from Listening
 * through Connected to Ended; closed descriptors become -1, so polling skips them. What happens is
 * reported through emit(), in order.
 */
#include "tools/sim/CameraSession.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "tools/sim/Listener.h"
#include "tools/sim/LiveKeys.h"
#include "tools/sim/ScriptedCamera.h"

namespace {

using std::chrono::milliseconds;

// After the connection ends the program normally exits by itself; it gets this
// long before it is told to stop, and then this long before it is killed.
constexpr milliseconds kProgramGrace{5000};
constexpr milliseconds kTerminateGrace{3000};

// Reading what is left when the simulator closes: enough for anything the
// program could have in flight, bounded so a flood cannot hold the close.
constexpr std::size_t kDrainLimitBytes = 1 << 20;

// A read that fills the buffer loses nothing: poll() keeps reporting a descriptor while bytes
// remain, so the rest comes in the next round.
constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

CameraSession::CameraSession(SessionSetup setup, std::function<void(const SimEvent&)> onEvent,
                             std::function<void()> onIdle)
    : setup_(std::move(setup)), onEvent_(std::move(onEvent)), onIdle_(std::move(onIdle)) {
  status_.camera = setup_.camera;
  // A program that was handed over but did not start counts as none, because finished() waits for
  // an exit report whenever this is set.
  status_.hasProgram = setup_.program != nullptr && setup_.program->started();
  if (status_.hasProgram) status_.programStatus = "running";
}

// After a complete run() the sockets are closed already and these calls find nothing to do; they
// matter when the session is dropped earlier.
CameraSession::~CameraSession() {
  stopListening();
  if (connectionFd_ >= 0) close(connectionFd_);
  closePeers();
}

// One clock reading serves the whole round, so commands, shutdown and the poll timeout agree on
// what is due. finished() is asked again before waiting because the steps above may have ended the
// session, and with no deadline left poll() could block for good.
int CameraSession::run() {
  while (!finished()) {
    const SimClock::time_point now = SimClock::now();
    runDueCommands(now);
    deliver(expireQuestion(status_.camera, sinceListeningMs()));
    driveProgramStop(now);
    if (finished()) break;
    onIdle_();
    pollOnce(now);
  }
  return exitCode_;
}

bool CameraSession::finished() const {
  // A session is over once the connection has ended and the program's exit, if there is a program,
  // has been reported.
  if (status_.phase != ConnectionPhase::Ended) return false;
  if (status_.hasProgram && !programEndReported_) return false;
  // The live view stays up after the session so its last state can be read.
  return !setup_.live || quitRequested_;
}

// --- poll ------------------------------------------------------------------

int CameraSession::pollTimeoutMs(SimClock::time_point now) const {
  // The earliest deadline wins. With none, the result is -1 and poll() waits for a descriptor
  // alone.
  std::optional<SimClock::time_point> due;
  auto consider = [&due](SimClock::time_point at) {
    if (!due || at < *due) due = at;
  };
  // A script with an empty queue still has a deadline, since the end of its last wait closes the
  // connection. In live mode an empty queue has nothing due.
  if (status_.phase == ConnectionPhase::Connected && (!pending_.empty() || !setup_.live)) {
    consider(resumeAt_);
  }
  const int64_t questionDue = questionDueMs(status_.camera);
  if (questionDue >= 0) consider(setup_.listeningSince + milliseconds(questionDue));
  // Each deadline counts only until its signal is sent; a past one left in would make the timeout
  // 0 and keep the loop spinning.
  if (stopStarted_ && !terminateSent_) consider(terminateAt_);
  if (terminateSent_ && !killSent_) consider(killAt_);
  if (!due) return -1;
  if (*due <= now) return 0;
  // Rounded up, so the loop does not wake a little early and spin.
  const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(*due - now);
  // With 2300 microseconds left this gives (2300 + 999) / 1000 = 3 ms, where plain division would
  // give 2 and wake the loop 300 microseconds early.
  return static_cast<int>((wait.count() + 999) / 1000);
}

void CameraSession::pollOnce(SimClock::time_point now) {
  enum Source { Signals, Listen, Connection, Gpio, Output, Keys, PeerConnection };
  // Three parallel vectors: entry i of each describes the same descriptor, and only watch() adds
  // to them, so they stay in step.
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
  // POLLOUT is asked for only while bytes are waiting. An idle socket is writable nearly all the
  // time and would wake the loop without end.
  watch(connectionFd_, static_cast<short>(POLLIN | (unsent_.empty() ? 0 : POLLOUT)), Connection);
  watch(setup_.gpioFd, POLLIN, Gpio);
  watch(setup_.program ? setup_.program->outputFd() : -1, POLLIN, Output);
  watch(setup_.live ? setup_.keysFd : -1, POLLIN, Keys);
  for (std::size_t i = 0; i < peers_.size(); ++i) watch(peers_[i].fd, POLLIN, PeerConnection, i);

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
        if (setup_.listenFd >= 0) acceptProgram(SimClock::now());
        break;
      case Connection:
        // Handling a signal earlier in this round can have closed the connection and set
        // connectionFd_ to -1.
        if (connectionFd_ != fds[i].fd) break;
        if (events & POLLOUT) flushOutput();
        // A hangup or error is read as well, since recv() is what tells that the connection has
        // ended.
        if (events & (POLLIN | POLLHUP | POLLERR)) readConnection();
        break;
      case Gpio:
        readGpio();
        break;
      case Output:
        if (setup_.program && setup_.program->outputFd() == fds[i].fd) readProgramOutput();
        break;
      case Keys:
        readKeys(SimClock::now());
        break;
      case PeerConnection:
        // Erasing a peer moves the later ones down. With peers 0 and 1 both ready and 0 at its
        // end, index 1 is then out of range; that peer is skipped here and read in the next round,
        // as its bytes are still waiting.
        if (peerIndex[i] < peers_.size() && peers_[peerIndex[i]].fd == fds[i].fd) {
          readPeer(peerIndex[i]);
        }
        break;
    }
  }
}

// --- the connection ---------------------------------------------------------

void CameraSession::acceptProgram(SimClock::time_point now) {
  const int fd = acceptConnection(setup_.listenFd);
  if (fd < 0) return;
  // The first connection is the program's, whose end ends the session; every
  // later one is another client of the same camera.
  if (status_.phase == ConnectionPhase::Connected) {
    Peer peer;
    // Numbers are handed out upwards and not reused, so a message meant for a closed connection
    // cannot reach a newer one.
    peer.client = nextPeer_++;
    peer.fd = fd;
    peers_.push_back(std::move(peer));
    emit(EventKind::Client, "connection " + std::to_string(peers_.back().client) + " connected");
    return;
  }
  connectionFd_ = fd;
  status_.phase = ConnectionPhase::Connected;
  emit(EventKind::Connected, "");
  // The script is queued on connecting and its clock starts at the same moment, so time spent
  // waiting for the program does not eat into its first wait. In live mode the queue is filled
  // from the keys.
  if (!setup_.live) pending_.assign(setup_.script.begin(), setup_.script.end());
  resumeAt_ = now;
}

void CameraSession::stopListening() {
  if (setup_.listenFd >= 0) close(setup_.listenFd);
  setup_.listenFd = -1;
}

void CameraSession::readConnection() {
  char buffer[kReadChunk];
  const ssize_t count = recv(connectionFd_, buffer, sizeof buffer, 0);
  if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  // Zero is an orderly close; an error other than the retryable ones above is treated as the end
  // too.
  if (count <= 0) {
    programClosedConnection();
    return;
  }
  std::vector<Frame> frames;
  // One read can hold part of a message or several of them, so the framer is kept between reads
  // and a call may yield no frame or many.
  framer_.feed(buffer, static_cast<std::size_t>(count), frames);
  handleFrames(frames, true);
}

// With `answer` false the frames are only shown. The closing paths use that for messages left over
// when the connection is going away.
void CameraSession::handleFrames(const std::vector<Frame>& frames, bool answer) {
  for (const Frame& frame : frames) {
    emit(EventKind::Recv, frame.text);
    if (!answer || !frame.isObject) continue;
    answerFrame(kProgramClient, frame);
  }
}

// Requests for the session and answers to a question are sorted out first, since they decide who
// holds the session; the rest goes to answerTo().
void CameraSession::answerFrame(int client, const Frame& frame) {
  if (isSessionRequest(frame.text)) {
    // Kept because a refusal may be delivered later, when this frame is gone and deliver() still
    // has to name the request.
    if (client == kProgramClient) lastSessionRequest_ = frame.text;
    deliver(requestSession(status_.camera, client, sinceListeningMs()));
    return;
  }
  // The holder's answer that keeps the session; from anyone else, nothing.
  if (isQuestionAnswer(frame.text)) {
    deliver(answerQuestion(status_.camera, client));
    return;
  }
  const std::optional<Answer> reply = answerTo(frame.text, status_.camera);
  if (!reply) return;
  // Tested after answerTo(), which works on the shared camera state, so that a holder left without
  // a token is released before its reply goes out.
  if (status_.camera.holder == client && !status_.camera.token) {
    leaveSession(status_.camera, client);  // it ended its session (258)
  }
  deliver({{client, reply->text}});
  if (!reply->then.empty()) deliver({{client, reply->then}});
  // Shown with the request it refuses, so a preset the camera would not take
  // is seen on the desk.
  if (client == kProgramClient && reply->rval != 0) {
    emit(EventKind::Refused, refusalText(*reply) + ": " + frame.text);
  }
}

void CameraSession::deliver(const std::vector<Delivery>& deliveries) {
  for (const Delivery& delivery : deliveries) {
    if (delivery.client == kProgramClient) {
      sendText(delivery.text);
      // A refusal is recognised by building the same reply in the camera's current reply style and
      // comparing the texts. It is emitted after sending, so it follows the sent message in the
      // timeline.
      if (delivery.text == refusalReply(kTokenRequestId, kSessionTaken, status_.camera.replies)) {
        emit(EventKind::Refused, std::to_string(kSessionTaken) +
                                     ", another client holds the session: " + lastSessionRequest_);
      }
    } else if (delivery.client == kScriptClient) {
      scriptClientGets(delivery.text);
    } else {
      // A text for a number that matches no open connection is dropped.
      for (Peer& peer : peers_) {
        if (peer.client == delivery.client) sendToPeer(peer, delivery.text);
      }
    }
  }
}

// The scripted client has no socket: it reads and answers within this call, and its answer goes
// through deliver() again, nested in the one that brought the notice.
void CameraSession::scriptClientGets(const std::string& text) {
  emit(EventKind::Client, "other client got " + text);
  if (text != clientDisconnectedNotice(status_.camera.replies)) return;
  // The same notice means two things. With a question pending it asks whether the client is still
  // there, and a client told to ignore it just returns, leaving the question to run out in run().
  // With none pending, the session is already lost.
  if (!scriptClientAnswers_ || status_.camera.asking == kNobody) {
    // No question pending: the session was taken from it.
    if (status_.camera.asking == kNobody) leaveSession(status_.camera, kScriptClient);
    return;
  }
  emit(EventKind::Client, "other client sent " + clientDisconnectedNotice(status_.camera.replies));
  deliver(answerQuestion(status_.camera, kScriptClient));
}

void CameraSession::playClient(const ScriptCommand& command) {
  CameraState& camera = status_.camera;
  switch (command.client) {
    case ClientAction::Take:
      emit(EventKind::Client, "other client takes the session");
      // Under the refusal reading the session is taken directly, without the request that Ask
      // makes. Otherwise Take runs the same request as Ask.
      if (camera.reading == SessionReading::Refusal) {
        deliver(takeSession(camera, kScriptClient));
      } else {
        deliver(requestSession(camera, kScriptClient, sinceListeningMs()));
      }
      return;
    case ClientAction::Ask:
      emit(EventKind::Client, "other client sent {\"msg_id\":257,\"token\":0}");
      deliver(requestSession(camera, kScriptClient, sinceListeningMs()));
      return;
    case ClientAction::Answer:
    case ClientAction::Ignore:
      // Nothing is sent here; the choice applies to notices that arrive later.
      scriptClientAnswers_ = command.client == ClientAction::Answer;
      emit(EventKind::Client,
           std::string("other client ") + (scriptClientAnswers_ ? "answers" : "ignores") + " 1793");
      return;
    case ClientAction::Send: {
      // Stamped with its token when it holds the session, as a client does.
      std::string text = command.text;
      const std::size_t open = text.find('{');
      // With token 5, {"msg_id":1} becomes {"token":5,"msg_id":1}. An object whose first non-blank
      // character is its closing brace gets no comma, so {} becomes {"token":5}. Text that names a
      // token itself is left alone, which lets a script send a wrong one.
      if (camera.holder == kScriptClient && camera.token && open != std::string::npos &&
          text.find("\"token\"") == std::string::npos) {
        const std::string rest = text.substr(open + 1);
        const bool empty = rest.find_first_not_of(" \t") == rest.find('}');
        text = text.substr(0, open + 1) + "\"token\":" + std::to_string(*camera.token) +
               (empty ? "" : ",") + rest;
      }
      emit(EventKind::Client, "other client sent " + text);
      if (isSessionRequest(text)) {
        deliver(requestSession(camera, kScriptClient, sinceListeningMs()));
      } else if (isQuestionAnswer(text)) {
        deliver(answerQuestion(camera, kScriptClient));
      } else if (const std::optional<Answer> reply = answerTo(text, camera)) {
        scriptClientGets(reply->text);
      }
      return;
    }
    case ClientAction::Leave:
      emit(EventKind::Client, "other client leaves");
      leaveSession(camera, kScriptClient);
      return;
  }
}

void CameraSession::readPeer(std::size_t index) {
  Peer& peer = peers_[index];
  const std::string who = "connection " + std::to_string(peer.client);
  char buffer[kReadChunk];
  const ssize_t count = recv(peer.fd, buffer, sizeof buffer, 0);
  if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (count <= 0) {
    close(peer.fd);
    leaveSession(status_.camera, peer.client);
    emit(EventKind::Client, who + " closed");
    // Erased last, because `peer` refers into the vector and its descriptor and number are needed
    // up to here.
    peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(index));
    return;
  }
  std::vector<Frame> frames;
  peer.framer.feed(buffer, static_cast<std::size_t>(count), frames);
  const int client = peer.client;  // answering may add or drop peers
  for (const Frame& frame : frames) {
    emit(EventKind::Client, who + " sent " + frame.text);
    if (frame.isObject) answerFrame(client, frame);
  }
}

void CameraSession::sendToPeer(Peer& peer, const std::string& text) {
  emit(EventKind::Client, "connection " + std::to_string(peer.client) + " got " + text);
  // Another client reads what it is sent; one that does not is not waited for.
  peer.unsent += text;
  // A short send removes only what was taken. The remainder stays in `unsent` and goes out ahead
  // of the next text for this peer, which keeps the order.
  while (!peer.unsent.empty()) {
    const ssize_t count =
        send(peer.fd, peer.unsent.data(), peer.unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    peer.unsent.erase(0, static_cast<std::size_t>(count));
  }
}

void CameraSession::closePeers() {
  for (Peer& peer : peers_) close(peer.fd);
  peers_.clear();
}

// Shares its zero point with the times emit() reports and with the question deadline in
// pollTimeoutMs(); the three have to stay on the same base.
int64_t CameraSession::sinceListeningMs() const {
  return std::chrono::duration_cast<milliseconds>(SimClock::now() - setup_.listeningSince).count();
}

void CameraSession::sendText(const std::string& text) {
  // Texts for a connection that is not open are dropped here, so callers need not check the phase
  // first.
  if (status_.phase != ConnectionPhase::Connected) return;
  status_.lastSent = text;
  emit(EventKind::Send, text);
  // Appended behind bytes still waiting rather than sent directly, so messages cannot overtake
  // each other.
  unsent_ += text;
  flushOutput();
}

// Sends until the queue is empty or the socket is full. In the second case the rest stays queued
// and pollOnce() watches for POLLOUT to call this again. MSG_NOSIGNAL turns a write to a closed
// connection into an error instead of a SIGPIPE.
void CameraSession::flushOutput() {
  while (!unsent_.empty()) {
    const ssize_t count = send(connectionFd_, unsent_.data(), unsent_.size(), MSG_NOSIGNAL);
    if (count > 0) {
      unsent_.erase(0, static_cast<std::size_t>(count));
      continue;
    }
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (count < 0 && errno == EINTR) continue;
    // The program is gone; reading will tell, and nothing more can be sent.
    unsent_.clear();
    return;
  }
}

void CameraSession::programClosedConnection() {
  std::vector<Frame> frames;
  // Hands over what the framer still holds, so an unfinished last message shows in the timeline
  // before the close.
  framer_.finish(frames);
  handleFrames(frames, false);
  closeProgramConnection();
  emit(EventKind::Closed, "by program");
}

// Needs an open connection. Callers emit the closing event afterwards, so it comes behind
// everything the connection delivered.
void CameraSession::closeProgramConnection() {
  close(connectionFd_);
  connectionFd_ = -1;
  unsent_.clear();
  pending_.clear();
  stopListening();
  closePeers();
  status_.phase = ConnectionPhase::Ended;
}

void CameraSession::endConnection(EventKind how) {
  // Unread bytes in the socket would turn a normal close into a reset, and what
  // the program sent last belongs in the timeline anyway.
  std::size_t drained = 0;
  char buffer[kReadChunk];
  std::vector<Frame> frames;
  // The limit is tested before each read, so the total can pass it by less than one chunk.
  // MSG_DONTWAIT ends the loop as soon as nothing is waiting.
  while (drained < kDrainLimitBytes) {
    const ssize_t count = recv(connectionFd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (count <= 0) break;
    framer_.feed(buffer, static_cast<std::size_t>(count), frames);
    drained += static_cast<std::size_t>(count);
  }
  framer_.finish(frames);
  handleFrames(frames, false);
  // The last chance for queued replies: what the socket does not take now is discarded by
  // closeProgramConnection().
  flushOutput();

  if (how == EventKind::Reset) {
    // Lingering switched on with a time of zero makes close() send a reset instead of the normal
    // end, so it has to be set before the descriptor is closed.
    const linger abortive{1, 0};
    setsockopt(connectionFd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  }
  closeProgramConnection();
  emit(how, "");
}

// --- script and keys --------------------------------------------------------

void CameraSession::runDueCommands(SimClock::time_point now) {
  while (status_.phase == ConnectionPhase::Connected && !pending_.empty() && now >= resumeAt_) {
    // Copied and removed before it runs, because execute() may add to the queue or, on a close or
    // reset, clear it. Commands with no wait between them all run in one round.
    const ScriptCommand command = pending_.front();
    pending_.pop_front();
    execute(command);
  }
  // A script that runs out without close or reset closes once its last wait is over.
  if (!setup_.live && status_.phase == ConnectionPhase::Connected && pending_.empty() &&
      now >= resumeAt_) {
    endConnection(EventKind::Closed);
  }
}

void CameraSession::execute(const ScriptCommand& command) {
  switch (command.kind) {
    case CommandKind::Wait:
      // From when the wait was due, not from when the loop got to it, so the
      // script's times do not drift.
      resumeAt_ += milliseconds(command.ms);
      break;
    case CommandKind::Double:
      // Expanded only when its turn comes, since the result depends on the mode the camera is in
      // at that moment.
      queueDoubleSwitch(command, status_.camera.mode, pending_);
      break;
    case CommandKind::Close:
      endConnection(EventKind::Closed);
      break;
    case CommandKind::Reset:
      endConnection(EventKind::Reset);
      break;
    case CommandKind::Client:
      playClient(command);
      break;
    default:
      // The command acts on the camera state first; a text is sent to the program only if the
      // command yields one.
      if (const std::optional<std::string> text = playOnCamera(command, status_.camera))
        sendText(*text);
      break;
  }
}

void CameraSession::enqueueLive(const ScriptCommand& command, SimClock::time_point now) {
  if (status_.phase != ConnectionPhase::Connected) {
    // Nobody to notify, but the mode still counts for the next system_mode query.
    if (command.kind == CommandKind::Switch) {
      status_.camera.mode = command.mode;
      status_.camera.otherMode.clear();
    }
    return;
  }
  // After an idle stretch resumeAt_ lies in the past and a wait would be over at once. With
  // resumeAt_ at 2000 and a key at 9000, a 500 ms wait now ends at 9500, not 2500. A wait still
  // running is kept, as the later time wins.
  if (pending_.empty()) resumeAt_ = std::max(resumeAt_, now);
  pending_.push_back(command);
}

void CameraSession::readKeys(SimClock::time_point now) {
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

// --- stopping ---------------------------------------------------------------

void CameraSession::handleSignals() {
  for (int signalNumber : setup_.signals->take()) {
    if (signalNumber == SIGCHLD) {
      checkProgramEnded();
    } else if (signalNumber == SIGWINCH) {
      // Nothing to do here: the live view reads the size on each redraw.
    } else if (stopSignal_ != 0 && setup_.program) {
      // Asked twice: no more patience with the program.
      setup_.program->sendSignal(SIGKILL);
      // Both flags are set so that driveProgramStop() sends nothing more and pollTimeoutMs() drops
      // its deadlines.
      killSent_ = true;
      terminateSent_ = true;
    } else {
      requestQuit(signalNumber);
    }
  }
}

void CameraSession::requestQuit(int stopSignal) {
  // Zero stands for a quit by key or a lost terminal and leaves the exit status as it is. A signal
  // gives the shell's usual value: SIGINT, number 2, gives 130.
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

// Runs every round and takes each step once, guarded by its flag. If the connection ends by itself
// at 0 s, SIGTERM follows at 5 s and SIGKILL at 8 s; after a stop signal SIGTERM goes out at once
// and SIGKILL 3 s later.
void CameraSession::driveProgramStop(SimClock::time_point now) {
  if (!setup_.program || !setup_.program->running()) return;
  if (status_.phase != ConnectionPhase::Ended) return;
  if (!stopStarted_) {
    stopStarted_ = true;
    terminateAt_ = stopSignal_ != 0 ? now : now + kProgramGrace;
  }
  if (!terminateSent_ && now >= terminateAt_) {
    setup_.program->sendSignal(SIGTERM);
    terminateSent_ = true;
    killAt_ = now + kTerminateGrace;
  }
  if (terminateSent_ && !killSent_ && now >= killAt_) {
    setup_.program->sendSignal(SIGKILL);
    killSent_ = true;
  }
}

// --- GPIO and the program's output -------------------------------------------

void CameraSession::readGpio() {
  char buffer[4096];
  const ssize_t count = read(setup_.gpioFd, buffer, sizeof buffer);
  if (count <= 0) return;  // EAGAIN; our own write end keeps end-of-file away
  std::vector<PinWrite> writes;
  // The decoder's count is a running total, so the difference gives what this read skipped.
  const std::size_t skippedBefore = gpio_.skippedBytes();
  gpio_.feed(buffer, static_cast<std::size_t>(count), writes);
  if (gpio_.skippedBytes() != skippedBefore) {
    std::fprintf(stderr, "tovrin-sim: skipped %zu bytes in the GPIO file that are no pin record\n",
                 gpio_.skippedBytes() - skippedBefore);
  }
  for (const PinWrite& write : writes) {
    const int led = ledIndexForPin(write.pin);
    // Whether a level means lit depends on the LED's entry in kLeds. A write to a pin without an
    // LED changes no status but is still reported.
    if (led >= 0) status_.leds[led] = ledIsLit(kLeds[led], write.level) ? 1 : 0;
    emit(EventKind::Led, describePinWrite(write));
  }
}

void CameraSession::readProgramOutput() {
  if (readProgramOutputOnce() == OutputRead::Ended) checkProgramEnded();
}

CameraSession::OutputRead CameraSession::readProgramOutputOnce() {
  ChildProcess& program = *setup_.program;
  char buffer[kReadChunk];
  const ssize_t count = read(program.outputFd(), buffer, sizeof buffer);
  if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    return OutputRead::Empty;
  }
  std::vector<std::string> lines;
  if (count > 0) {
    programLines_.feed(buffer, static_cast<std::size_t>(count), lines);
  } else {
    // Gives out a last line that has no newline. Closing the output then sets its descriptor to
    // -1, which also ends the loop in checkProgramEnded().
    programLines_.finish(lines);
    program.closeOutput();
  }
  for (const std::string& line : lines) emit(EventKind::Log, line);
  return count > 0 ? OutputRead::Data : OutputRead::Ended;
}

// Reached from SIGCHLD and from the end of the output, in either order. If the output ends first,
// reap() may still say no and the signal brings the call back; the flag keeps the exit from being
// reported twice.
void CameraSession::checkProgramEnded() {
  if (!setup_.program || programEndReported_ || !setup_.program->reap()) return;
  ChildProcess& program = *setup_.program;
  // Whatever it printed last comes before its exit in the timeline. A pipe still
  // empty now is held open by something the program left behind: not waited for.
  while (program.outputFd() >= 0) {
    if (readProgramOutputOnce() == OutputRead::Empty) {
      std::vector<std::string> lines;
      programLines_.finish(lines);
      for (const std::string& line : lines) emit(EventKind::Log, line);
      program.closeOutput();
    }
  }
  programEndReported_ = true;
  status_.programStatus = program.statusText();
  emit(EventKind::Exit, status_.programStatus);

  // Without a live view nothing else would end the wait for a connection. With one, the session
  // stays in Listening until the user quits.
  if (status_.phase == ConnectionPhase::Listening && !setup_.live) {
    std::fprintf(stderr, "tovrin-sim: the program ended before it connected\n");
    exitCode_ = 1;
    stopListening();
    status_.phase = ConnectionPhase::Ended;
  }
}

void CameraSession::emit(EventKind kind, const std::string& text) {
  const auto elapsed =
      std::chrono::duration_cast<milliseconds>(SimClock::now() - setup_.listeningSince);
  onEvent_(SimEvent{static_cast<int>(elapsed.count()), kind, text});
}
