#include "tools/sim/camera/SessionOwnership.h"

#include <json/json.h>

#include <memory>

namespace tovrin::sim {

namespace {

bool parseObject(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return false;
  } catch (const std::exception&) {
    return false;
  }
  return root.isObject();
}

bool hasMsgId(const Json::Value& message, int id) {
  const Json::Value& value = message.get("msg_id", Json::Value());
  return value.isInt64() && value.asInt64() == id;
}

void setHolder(CameraState& state, int client) {
  state.holder = client;
  state.otherClientHolds = client == kScriptClient;
}

std::vector<Delivery> grant(CameraState& state, int client) {
  state.token = state.nextToken++;
  setHolder(state, client);
  return {{client, tokenGrant(*state.token, state.replies)}};
}

}  // namespace

std::vector<Delivery> requestSession(CameraState& state, int client, int64_t nowMs) {
  // While the holder is being asked, the session is promised to the asker: any
  // other request, the holder's own too, waits its turn.
  if (state.asking != kNobody)
    return {{client, refusalReply(kTokenRequestId, kSessionTaken, state.replies)}};
  // A holder asking again gets a new token, as the firmware revokes the old one.
  if (state.holder == kNobody || state.holder == client || !state.token) {
    return grant(state, client);
  }
  if (state.reading == SessionReading::Refusal) {
    return {{client, refusalReply(kTokenRequestId, kSessionTaken, state.replies)}};
  }
  state.asking = client;
  state.askedAtMs = nowMs;
  return {{state.holder, clientDisconnectedNotice(state.replies)}};
}

std::vector<Delivery> answerQuestion(CameraState& state, int client) {
  if (state.asking == kNobody || client != state.holder) return {};
  const int asker = state.asking;
  state.asking = kNobody;
  return {{asker, refusalReply(kTokenRequestId, kSessionTaken, state.replies)}};
}

std::vector<Delivery> takeSession(CameraState& state, int client) {
  std::vector<Delivery> out;
  if (state.holder != kNobody && state.holder != client && state.token) {
    out.push_back({state.holder, clientDisconnectedNotice(state.replies)});
  }
  if (state.asking == client) state.asking = kNobody;
  for (Delivery& granted : grant(state, client)) out.push_back(granted);
  return out;
}

void leaveSession(CameraState& state, int client) {
  if (state.asking == client) state.asking = kNobody;
  if (state.holder != client) return;
  setHolder(state, kNobody);
  state.token.reset();
}

std::vector<Delivery> expireQuestion(CameraState& state, int64_t nowMs) {
  if (state.asking == kNobody || nowMs - state.askedAtMs < kAnswerWindowMs) return {};
  const int asker = state.asking;
  state.asking = kNobody;
  return grant(state, asker);
}

int64_t questionDueMs(const CameraState& state) {
  return state.asking == kNobody ? -1 : state.askedAtMs + kAnswerWindowMs;
}

bool isQuestionAnswer(const std::string& text) {
  Json::Value message;
  return parseObject(text, message) && hasMsgId(message, kClientDisconnectedId);
}

bool isSessionRequest(const std::string& text) {
  Json::Value message;
  return parseObject(text, message) && hasMsgId(message, kTokenRequestId);
}

}  // namespace tovrin::sim
