#include "tools/sim/CameraProtocol.h"

#include <json/json.h>

#include <algorithm>
#include <memory>

namespace {

// Uses JsonCpp's default reader, not the strict one of the settings document. Returns false for
// valid JSON whose root is not an object, so callers can look up members freely.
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
  // A real number without a fraction counts as an integer in JsonCpp, so 257.0 is echoed as 257.
  // The string "257" is not one and gives the empty text.
  if (value.isInt64()) return std::to_string(value.asInt64());
  // Reached for integers above the signed 64-bit range.
  if (value.isUInt64()) return std::to_string(value.asUInt64());
  return "";
}

std::string compactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  // An empty indentation makes JsonCpp write everything on one line without spaces.
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

// Adds the quotes and escapes quotes, backslashes and control characters, so that any setting name
// or value can stand in a reply.
std::string quoted(const std::string& text) { return compactJson(Json::Value(text)); }

Answer refused(const std::string& id, int rval, const std::string& why) {
  return Answer{"{\"msg_id\":" + id + ",\"rval\":" + std::to_string(rval) + "}", rval, why};
}

Answer succeeded(const std::string& id, const std::string& members) {
  return Answer{"{\"msg_id\":" + id + ",\"rval\":0" + members + "}", 0, ""};
}

bool holdsToken(const Json::Value& request, const CameraState& state) {
  // get returns a copy, which the const reference keeps alive until the function ends. The same
  // pattern is used for the other members read from a request.
  const Json::Value& token = request.get("token", Json::Value());
  // state.token is tested first because it may not be dereferenced while no session is open. A
  // token sent as a string does not match.
  return state.token && token.isInt64() && token.asInt64() == *state.token;
}

// The setting's value as the camera reports it.
std::string currentValue(const PlayedSetting& setting, const CameraState& state) {
  // The value stored for system_mode is passed over, so a moved switch shows at once even if the
  // table still holds the old name.
  return setting.name == kSystemMode ? reportedMode(state) : setting.value;
}

// The setting a request names in `member`, or null (with the refusal in `refusal`).
PlayedSetting* namedSetting(const Json::Value& request, const char* member, const std::string& id,
                            CameraState& state, Answer& refusal) {
  const Json::Value& name = request.get(member, Json::Value());
  PlayedSetting* setting = name.isString() ? state.settings.find(name.asString()) : nullptr;
  if (!setting) refusal = refused(id, kInvalidCommand, "not a setting this camera has");
  return setting;
}

Answer query(const Json::Value& request, const std::string& id, CameraState& state) {
  // The switch always has a position, listed in the table or not.
  const Json::Value& type = request.get("type", Json::Value());
  if (type.isString() && type.asString() == kSystemMode && !state.settings.find(kSystemMode)) {
    return succeeded(id, ",\"type\":\"system_mode\",\"param\":" + quoted(reportedMode(state)));
  }
  Answer refusal;
  const PlayedSetting* setting = namedSetting(request, "type", id, state, refusal);
  if (!setting) return refusal;
  return succeeded(id, ",\"type\":" + quoted(setting->name) +
                           ",\"param\":" + quoted(currentValue(*setting, state)));
}

Answer set(const Json::Value& request, const std::string& id, CameraState& state) {
  Answer refusal;
  PlayedSetting* setting = namedSetting(request, "type", id, state, refusal);
  if (!setting) return refusal;
  if (setting->readonly) return refused(id, kInvalidValue, "a read-only setting");
  const Json::Value& param = request.get("param", Json::Value());
  const std::vector<std::string>& options = setting->options;
  if (!param.isString() ||
      std::find(options.begin(), options.end(), param.asString()) == options.end()) {
    return refused(id, kInvalidValue, "not a value this camera offers");
  }
  if (setting->name == kSystemMode) {
    const std::optional<CameraMode> mode = parseMode(param.asString());
    if (!mode) return refused(id, kInvalidValue, "not a value this camera offers");
    state.mode = *mode;
    state.otherMode.clear();
  }
  setting->value = param.asString();
  return succeeded(id, ",\"type\":" + quoted(setting->name));
}

Answer listAll(const std::string& id, const CameraState& state) {
  std::string list;
  for (const PlayedSetting& setting : state.settings.settings) {
    if (!list.empty()) list += ',';
    list += "{" + quoted(setting.name) + ":" + quoted(currentValue(setting, state)) + "}";
  }
  return succeeded(id, ",\"param\":[" + list + "]");
}

Answer options(const Json::Value& request, const std::string& id, CameraState& state) {
  Answer refusal;
  const PlayedSetting* setting = namedSetting(request, "param", id, state, refusal);
  if (!setting) return refusal;
  std::string list;
  for (const std::string& option : setting->options) {
    if (!list.empty()) list += ',';
    list += quoted(option);
  }
  return succeeded(id, ",\"param\":" + quoted(setting->name) + ",\"permission\":" +
                           (setting->readonly ? "\"readonly\"" : "\"settable\"") +
                           ",\"options\":[" + list + "]");
}

}  // namespace

std::optional<Answer> answerTo(const std::string& text, CameraState& state) {
  Json::Value request;
  if (!parseObject(text, request)) return std::nullopt;
  const std::string id = integerText(request.get("msg_id", Json::Value()));
  if (id.empty()) return std::nullopt;

  if (id == std::to_string(kTokenRequestId)) {
    if (state.otherClientHolds) {
      return refused(id, kSessionTaken, "another client holds the session");
    }
    state.token = state.nextToken++;
    state.holder = 0;  // the page's one client
    return succeeded(id, ",\"param\":" + std::to_string(*state.token));
  }
  if (!holdsToken(request, state)) {
    return refused(id, kInvalidToken, "no valid session token, a new one is needed");
  }
  if (id == std::to_string(kEndSessionId)) {
    state.token.reset();
    return succeeded(id, "");
  }
  if (id == std::to_string(kQueryId)) return query(request, id, state);
  if (id == std::to_string(kSetId)) return set(request, id, state);
  if (id == std::to_string(kListAllId)) return listAll(id, state);
  if (id == std::to_string(kOptionsId)) return options(request, id, state);
  return refused(id, kUnknownId, "unknown msg_id");
}

std::string tokenGrant(int64_t token) {
  return succeeded(std::to_string(kTokenRequestId), ",\"param\":" + std::to_string(token)).text;
}

std::string refusalReply(int id, int rval) { return refused(std::to_string(id), rval, "").text; }

std::string refusalText(const Answer& answer) {
  return std::to_string(answer.rval) + ", " + answer.why;
}

std::string switchNotice(CameraMode now) {
  return std::string("{\"msg_id\":7,\"type\":\"") +
         (now == CameraMode::Capture ? "switch_to_cap_mode" : "switch_to_rec_mode") + "\"}";
}

std::string clientDisconnectedNotice() { return "{\"msg_id\":1793}"; }

std::string notification(const std::string& type, const std::string& param) {
  std::string text = "{\"msg_id\":7,\"type\":" + quoted(type);
  if (!param.empty()) text += ",\"param\":" + quoted(param);
  return text + "}";
}

std::string reportedMode(const CameraState& state) {
  // otherMode wins for as long as it is set; `set` clears it when a client changes the mode.
  return state.otherMode.empty() ? modeName(state.mode) : state.otherMode;
}
