#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/sim/camera/CameraProtocol.h"
#include "tools/sim/camera/Script.h"
#include "tools/sim/camera/SessionOwnership.h"
#include "tools/sim/camera/SimEvent.h"

namespace tovrin::sim {

// The command service as all its clients meet it: the program, further
// connections, and the other client a script plays, which lives in here. It
// answers each message by the camera's state and the session rules
// (SessionOwnership.h), and hands its owner what goes to the program and to the
// other connections, and what the timeline notes, in the order it happens.
class CameraService {
 public:
  using Send = std::function<void(const Delivery&)>;
  using Note = std::function<void(EventKind, const std::string&)>;

  // `camera` must outlive the service. `send` gets every text for the program
  // (kProgramClient) or another connection, never one for the script's client.
  CameraService(CameraState& camera, Send send, Note note);

  // One framed JSON object from `client` at `nowMs`.
  void receive(int client, const std::string& text, int64_t nowMs);
  // A script's `client ...` line: what the other client does.
  void playClient(const ScriptCommand& command, int64_t nowMs);
  // A connection went away.
  void leave(int client) { leaveSession(camera_, client); }
  // A question left unanswered until `nowMs`: the session passes.
  void expire(int64_t nowMs) { deliver(expireQuestion(camera_, nowMs)); }

 private:
  void deliver(const std::vector<Delivery>& deliveries);
  void scriptClientGets(const std::string& text);

  CameraState& camera_;
  Send send_;
  Note note_;
  // The script's client: whether it answers 1793 questions.
  bool scriptClientAnswers_ = true;
  // The program's last token request, shown with a refusal sent later.
  std::string lastSessionRequest_;
};

}  // namespace tovrin::sim
