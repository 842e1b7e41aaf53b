#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sim/camera/CameraProtocol.h"

namespace tovrin::sim {

// The one session several clients share. Each client is a number: the
// program's connection, further connections in the order they came, and the
// other client a script plays. Under the question reading a token request while
// another client holds the session sends 1793 to the holder, which keeps the
// session by answering {"msg_id":1793} within kAnswerWindowMs; otherwise the
// session passes and the old token gets -4. Under the refusal reading such a
// request gets -3, and only a takeover (a script's `client take`) moves the
// session, sending 1793 to the holder.

constexpr int kNobody = -1;
constexpr int kProgramClient = 0;
constexpr int kScriptClient = -2;
constexpr int64_t kAnswerWindowMs = 1000;

// Something for one client: the text the camera sends it.
struct Delivery {
  int client;
  std::string text;
};

// A client asks for the session (257) at `nowMs`.
std::vector<Delivery> requestSession(CameraState& state, int client, int64_t nowMs);
// A client answered 1793: the holder keeps the session.
std::vector<Delivery> answerQuestion(CameraState& state, int client);
// The session moves to `client` at once, whoever held it (told with 1793).
std::vector<Delivery> takeSession(CameraState& state, int client);
// A client ends its session or goes away.
void leaveSession(CameraState& state, int client);
// What a question left unanswered until `nowMs` brings: the session passes.
std::vector<Delivery> expireQuestion(CameraState& state, int64_t nowMs);
// When the open question runs out; -1 for none.
int64_t questionDueMs(const CameraState& state);

// The text `{"msg_id":1793}`-style answer a holder sends to keep the session.
bool isQuestionAnswer(const std::string& text);
// True for a token request (msg_id 257), whatever else it holds.
bool isSessionRequest(const std::string& text);

}  // namespace tovrin::sim
