#include "tools/sim/CameraProtocol.h"

#include <json/json.h>

#include <memory>

namespace {

bool parseObject(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return false;
  } catch (const std::exception&) {
    return false;  // nested deeper than the reader allows
  }
  return root.isObject();
}

// msg_id as the digits to echo; empty when it is missing or not an integer.
std::string integerText(const Json::Value& value) {
  if (value.isInt64()) return std::to_string(value.asInt64());
  if (value.isUInt64()) return std::to_string(value.asUInt64());
  return "";
}

std::string compactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

}  // namespace

std::optional<std::string> answerTo(const std::string& text, CameraState& state) {
  Json::Value request;
  if (!parseObject(text, request)) return std::nullopt;
  const std::string id = integerText(request.get("msg_id", Json::Value()));
  if (id.empty()) return std::nullopt;
  const Json::Value type = request.get("type", Json::Value());

  if (id == std::to_string(kTokenRequestId)) {
    state.token = state.nextToken++;
    return "{\"msg_id\":" + id + ",\"rval\":0,\"param\":" + std::to_string(*state.token) + "}";
  }
  if (id == std::to_string(kQueryId) && type.isString() && type.asString() == "system_mode") {
    return "{\"msg_id\":" + id + ",\"rval\":0,\"type\":\"system_mode\",\"param\":\"" +
           reportedMode(state) + "\"}";
  }
  std::string answer = "{\"msg_id\":" + id + ",\"rval\":0";
  if (request.isMember("type")) answer += ",\"type\":" + compactJson(type);
  return answer + "}";
}

std::string switchNotice(CameraMode now) {
  return std::string("{\"msg_id\":7,\"type\":\"") +
         (now == CameraMode::Capture ? "switch_to_cap_mode" : "switch_to_rec_mode") + "\"}";
}

std::string clientDisconnectedNotice() { return "{\"msg_id\":1793}"; }

std::string reportedMode(const CameraState& state) {
  return state.otherMode.empty() ? modeName(state.mode) : state.otherMode;
}
