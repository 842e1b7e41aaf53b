#include "tools/sim/camera/CameraService.h"

#include <optional>
#include <utility>

namespace tovrin::sim {

CameraService::CameraService(CameraState& camera, Send send, Note note)
    : camera_(camera), send_(std::move(send)), note_(std::move(note)) {}

void CameraService::receive(int client, const std::string& text, int64_t nowMs) {
  camera_.clockMs = nowMs;
  if (isSessionRequest(text)) {
    if (client == kProgramClient) lastSessionRequest_ = text;
    deliver(requestSession(camera_, client, nowMs));
    return;
  }
  // The holder's answer that keeps the session; from anyone else, nothing.
  if (isQuestionAnswer(text)) {
    deliver(answerQuestion(camera_, client));
    return;
  }
  const std::optional<Answer> reply = answerTo(text, camera_);
  if (!reply) return;
  if (camera_.holder == client && !camera_.token) {
    leaveSession(camera_, client);  // it ended its session (258)
  }
  deliver({{client, reply->text}});
  if (!reply->then.empty()) deliver({{client, reply->then}});
  // Shown with the request it refuses, so a preset the camera would not take
  // is seen on the desk.
  if (client == kProgramClient && reply->rval != 0) {
    note_(EventKind::Refused, refusalText(*reply) + ": " + text);
  }
}

void CameraService::deliver(const std::vector<Delivery>& deliveries) {
  for (const Delivery& delivery : deliveries) {
    if (delivery.client == kScriptClient) {
      scriptClientGets(delivery.text);
      continue;
    }
    send_(delivery);
    if (delivery.client == kProgramClient &&
        delivery.text == refusalReply(kTokenRequestId, kSessionTaken, camera_.replies)) {
      note_(EventKind::Refused, std::to_string(kSessionTaken) +
                                    ", another client holds the session: " + lastSessionRequest_);
    }
  }
}

void CameraService::scriptClientGets(const std::string& text) {
  note_(EventKind::Client, "other client got " + text);
  if (text != clientDisconnectedNotice(camera_.replies)) return;
  if (!scriptClientAnswers_ || camera_.asking == kNobody) {
    // No question pending: the session was taken from it.
    if (camera_.asking == kNobody) leaveSession(camera_, kScriptClient);
    return;
  }
  note_(EventKind::Client, "other client sent " + clientDisconnectedNotice(camera_.replies));
  deliver(answerQuestion(camera_, kScriptClient));
}

namespace {

// A command the script's client sends, stamped with its token when it holds the
// session and the text has none, as a client does.
std::string stampedWithToken(const std::string& text, const CameraState& camera) {
  const std::size_t open = text.find('{');
  if (camera.holder != kScriptClient || !camera.token || open == std::string::npos ||
      text.find("\"token\"") != std::string::npos) {
    return text;
  }
  const std::string rest = text.substr(open + 1);
  const bool empty = rest.find_first_not_of(" \t") == rest.find('}');
  return text.substr(0, open + 1) + "\"token\":" + std::to_string(*camera.token) +
         (empty ? "" : ",") + rest;
}

}  // namespace

void CameraService::playClient(const ScriptCommand& command, int64_t nowMs) {
  camera_.clockMs = nowMs;
  switch (command.client) {
    case ClientAction::Take:
      note_(EventKind::Client, "other client takes the session");
      if (camera_.reading == SessionReading::Refusal) {
        deliver(takeSession(camera_, kScriptClient));
      } else {
        deliver(requestSession(camera_, kScriptClient, nowMs));
      }
      return;
    case ClientAction::Ask:
      note_(EventKind::Client, "other client sent {\"msg_id\":257,\"token\":0}");
      deliver(requestSession(camera_, kScriptClient, nowMs));
      return;
    case ClientAction::Answer:
    case ClientAction::Ignore:
      scriptClientAnswers_ = command.client == ClientAction::Answer;
      note_(EventKind::Client, std::string("other client ") +
                                   (scriptClientAnswers_ ? "answers" : "ignores") + " 1793");
      return;
    case ClientAction::Send: {
      const std::string text = stampedWithToken(command.text, camera_);
      note_(EventKind::Client, "other client sent " + text);
      if (isSessionRequest(text)) {
        deliver(requestSession(camera_, kScriptClient, nowMs));
      } else if (isQuestionAnswer(text)) {
        deliver(answerQuestion(camera_, kScriptClient));
      } else if (const std::optional<Answer> reply = answerTo(text, camera_)) {
        scriptClientGets(reply->text);
      }
      return;
    }
    case ClientAction::Leave:
      note_(EventKind::Client, "other client leaves");
      leaveSession(camera_, kScriptClient);
      return;
  }
}

}  // namespace tovrin::sim
