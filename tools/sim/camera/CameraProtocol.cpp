#include "tools/sim/camera/CameraProtocol.h"

#include <json/json.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace tovrin::sim {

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

std::string quoted(const std::string& text) { return compactJson(Json::Value(text)); }

// A member's name and its value as JSON text, written in either style.
using Members = std::vector<std::pair<std::string, std::string>>;

// An object of `members` in `style`.
std::string objectText(const Members& members, ReplyStyle style) {
  const bool firmware = style == ReplyStyle::Firmware;
  std::string text = firmware ? "{ " : "{";
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) text += firmware ? ", " : ",";
    text += quoted(members[i].first) + (firmware ? ": " : ":") + members[i].second;
  }
  return text + (firmware ? " }" : "}");
}

// What goes out: the firmware escapes every '/', which stands only inside
// strings in JSON.
std::string sent(const std::string& text, ReplyStyle style) {
  if (style != ReplyStyle::Firmware) return text;
  std::string escaped;
  for (const char c : text) {
    if (c == '/') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string arrayText(const std::vector<std::string>& items, ReplyStyle style) {
  const bool firmware = style == ReplyStyle::Firmware;
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i)
    text += (i > 0 ? (firmware ? ", " : ",") : "") + items[i];
  return text + "]";
}

// msg_id 3's list of one-member objects: the firmware spaces its brackets too,
// "[ { ... }, { ... } ]", and clients cut that text at fixed offsets.
std::string objectListText(const std::vector<std::string>& objects, ReplyStyle style) {
  const std::string list = arrayText(objects, style);
  if (style != ReplyStyle::Firmware || objects.empty()) return list;
  return "[ " + list.substr(1, list.size() - 2) + " ]";
}

// A reply: msg_id and rval (in the style's order), then `members`.
std::string replyText(const std::string& id, int rval, const Members& members, ReplyStyle style) {
  Members all;
  if (style != ReplyStyle::Compact) {
    all = {{"rval", std::to_string(rval)}, {"msg_id", id}};
  } else {
    all = {{"msg_id", id}, {"rval", std::to_string(rval)}};
  }
  all.insert(all.end(), members.begin(), members.end());
  return sent(objectText(all, style), style);
}

Answer refused(const std::string& id, int rval, const std::string& why, ReplyStyle style) {
  return Answer{replyText(id, rval, {}, style), rval, why, ""};
}

Answer succeeded(const std::string& id, const Members& members, ReplyStyle style) {
  return Answer{replyText(id, 0, members, style), 0, "", ""};
}

bool holdsToken(const Json::Value& request, const CameraState& state) {
  const Json::Value& token = request.get("token", Json::Value());
  return state.token && token.isInt64() && token.asInt64() == *state.token;
}

// The setting's value as the camera reports it.
std::string currentValue(const PlayedSetting& setting, const CameraState& state) {
  return setting.name == state.modeSetting ? reportedMode(state) : setting.value;
}

// The setting a request names in `member`, or null (with the refusal in `refusal`).
PlayedSetting* namedSetting(const Json::Value& request, const char* member, const std::string& id,
                            CameraState& state, Answer& refusal) {
  const Json::Value& name = request.get(member, Json::Value());
  PlayedSetting* setting = name.isString() ? state.settings.find(name.asString()) : nullptr;
  if (!setting) {
    refusal = refused(id, kInvalidCommand, "not a setting this camera has", state.replies);
  }
  return setting;
}

Answer query(const Json::Value& request, const std::string& id, CameraState& state) {
  // The switch always has a position, listed in the table or not.
  const Json::Value& type = request.get("type", Json::Value());
  const std::string& mode = state.modeSetting;
  if (type.isString() && type.asString() == mode && !state.settings.find(mode)) {
    return succeeded(id, {{"type", quoted(mode)}, {"param", quoted(reportedMode(state))}},
                     state.replies);
  }
  Answer refusal;
  const PlayedSetting* setting = namedSetting(request, "type", id, state, refusal);
  if (!setting) return refusal;
  return succeeded(
      id, {{"type", quoted(setting->name)}, {"param", quoted(currentValue(*setting, state))}},
      state.replies);
}

// Where the switch stands for a camera_mode value: its photo modes are capture.
CameraMode secondFamilyMode(const std::string& value) {
  for (const char* capture : {"normal_capture", "timelapse_photo", "burst_capture"}) {
    if (value == capture) return CameraMode::Capture;
  }
  return CameraMode::Record;
}

Answer set(const Json::Value& request, const std::string& id, CameraState& state) {
  Answer refusal;
  PlayedSetting* setting = namedSetting(request, "type", id, state, refusal);
  if (!setting) return refusal;
  // Whatever the value: the camera will not change it now.
  const CameraSettings& camera = state.settings;
  if (state.recording && camera.whileRecording.refuses(setting->name)) {
    return refused(id, camera.whileRecording.rval, "refused while recording", state.replies);
  }
  if (state.viewfinder && camera.whileViewfinder.refuses(setting->name)) {
    return refused(id, camera.whileViewfinder.rval, "refused while the viewfinder runs",
                   state.replies);
  }
  if (setting->readonly) return refused(id, kInvalidValue, "a read-only setting", state.replies);
  const Json::Value& param = request.get("param", Json::Value());
  const std::vector<std::string>& options = state.settings.optionsOf(*setting);
  if (!param.isString() || (!setting->anyText && std::find(options.begin(), options.end(),
                                                           param.asString()) == options.end())) {
    return refused(id, kInvalidValue, "not a value this camera offers", state.replies);
  }
  const bool secondFamily = state.modeSetting == kCameraMode;
  const bool modeChange = setting->name == state.modeSetting;
  if (modeChange && !secondFamily) {
    const std::optional<CameraMode> mode = parseMode(param.asString());
    if (!mode) return refused(id, kInvalidValue, "not a value this camera offers", state.replies);
    state.mode = *mode;
    state.reportedName.clear();
    modeSwitched(state);
  }
  if (modeChange && secondFamily) {
    state.mode = secondFamilyMode(param.asString());
    state.reportedName = param.asString();
    modeSwitched(state);
  }
  setting->value = param.asString();
  Answer done = succeeded(id, {{"type", quoted(setting->name)}}, state.replies);
  if (modeChange && (secondFamily || state.notifiesModeChange)) done.then = modeNotice(state);
  return done;
}

Answer listAll(const std::string& id, const CameraState& state) {
  std::vector<std::string> list;
  for (const PlayedSetting& setting : state.settings.settings) {
    list.push_back(
        objectText({{setting.name, quoted(currentValue(setting, state))}}, state.replies));
  }
  return succeeded(id, {{"param", objectListText(list, state.replies)}}, state.replies);
}

// msg_id 3 with a setting's name: its options as one text, "settable:V1#V2", or
// "readonly".
Answer listOne(const Json::Value& request, const std::string& id, CameraState& state) {
  Answer refusal;
  const PlayedSetting* setting = namedSetting(request, "param", id, state, refusal);
  if (!setting) return refusal;
  std::string listed = "readonly";
  if (!setting->readonly) {
    listed = "settable:";
    const std::vector<std::string>& options = state.settings.optionsOf(*setting);
    for (std::size_t i = 0; i < options.size(); ++i) {
      listed += (i > 0 ? "#" : "") + options[i];
    }
  }
  return succeeded(
      id,
      {{"param", objectListText({objectText({{setting->name, quoted(listed)}}, state.replies)},
                                state.replies)}},
      state.replies);
}

Answer battery(const std::string& id, const CameraState& state) {
  return succeeded(id,
                   {{"type", state.onAdapter ? "\"adapter\"" : "\"battery\""},
                    {"param", state.batteryAsNumber ? state.charge : quoted(state.charge)}},
                   state.replies);
}

Answer options(const Json::Value& request, const std::string& id, CameraState& state) {
  if (!state.answersOptions) return refused(id, kUnknownId, "unknown msg_id", state.replies);
  Answer refusal;
  const PlayedSetting* setting = namedSetting(request, "param", id, state, refusal);
  if (!setting) return refusal;
  std::vector<std::string> list;
  for (const std::string& option : state.settings.optionsOf(*setting)) {
    list.push_back(quoted(option));
  }
  return succeeded(id,
                   {{"param", quoted(setting->name)},
                    {"permission", setting->readonly ? "\"readonly\"" : "\"settable\""},
                    {"options", arrayText(list, state.replies)}},
                   state.replies);
}

// "/DCIM/100MEDIA/VID0001.MP4": where the camera says it wrote its next file.
std::string nextFilePath(CameraState& state, const char* prefix, const char* extension) {
  std::string number = std::to_string(state.nextFile++ % 10000);
  number.insert(0, 4 - number.size(), '0');
  return std::string("/DCIM/100MEDIA/") + prefix + number + extension;
}

// 259 and 260 (the viewfinder), 513, 514 and 515 (recording) and 769 (a photo);
// nothing for another id.
std::optional<Answer> shooting(int id, const std::string& idText, CameraState& state) {
  const ReplyStyle style = state.replies;
  Answer done = succeeded(idText, {}, style);
  switch (id) {
    case kViewfinderStartId:
    case kViewfinderStopId:
      state.viewfinder = id == kViewfinderStartId;
      done.then = notification(state.viewfinder ? "vf_start" : "vf_stop", "", style);
      return done;
    case kRecordStartId:
      if (state.recording) return refused(idText, kOperationFailed, "already recording", style);
      state.recording = true;
      state.recordingSinceMs = state.clockMs;
      done.then = notification("start_video_record", "", style);
      return done;
    case kRecordStopId:
      if (!state.recording) return refused(idText, kOperationFailed, "not recording", style);
      state.recording = false;
      done.then = notification("video_record_complete", nextFilePath(state, "VID", ".MP4"), style);
      return done;
    case kRecordTimeId:
      if (!state.recording) return refused(idText, kInvalidOperation, "not recording", style);
      return succeeded(idText,
                       {{"param", std::to_string((state.clockMs - state.recordingSinceMs) / 1000)}},
                       style);
    case kPhotoId:
      if (state.recording) return refused(idText, kOperationFailed, "recording", style);
      done.then = notification("start_photo_capture", "", style) +
                  notification("photo_taken", nextFilePath(state, "IMG", ".JPG"), style);
      return done;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<Answer> answerTo(const std::string& text, CameraState& state) {
  Json::Value request;
  if (!parseObject(text, request)) return std::nullopt;
  const std::string id = integerText(request.get("msg_id", Json::Value()));
  if (id.empty()) return std::nullopt;

  if (id == std::to_string(kTokenRequestId)) {
    if (state.otherClientHolds) {
      return refused(id, kSessionTaken, "another client holds the session", state.replies);
    }
    state.token = state.nextToken++;
    state.holder = 0;  // the page's one client
    return succeeded(id, {{"param", std::to_string(*state.token)}}, state.replies);
  }
  if (!holdsToken(request, state)) {
    return refused(id, kInvalidToken, "no valid session token, a new one is needed", state.replies);
  }
  if (id == std::to_string(kEndSessionId)) {
    state.token.reset();
    return succeeded(id, {}, state.replies);
  }
  const int busyMs = state.settings.busyAfterModeSwitchMs;
  if (state.switchedAtMs && state.clockMs - *state.switchedAtMs < busyMs) {
    return refused(id, kBusy, "busy for " + std::to_string(busyMs) + " ms after a mode switch",
                   state.replies);
  }
  if (id == std::to_string(kQueryId)) return query(request, id, state);
  if (id == std::to_string(kSetId)) return set(request, id, state);
  if (id == std::to_string(kListAllId)) {
    return request.isMember("param") ? listOne(request, id, state) : listAll(id, state);
  }
  if (id == std::to_string(kBatteryId)) return battery(id, state);
  if (id == std::to_string(kOptionsId)) return options(request, id, state);
  const Json::Value& number = request["msg_id"];
  if (number.isInt()) {
    if (std::optional<Answer> answer = shooting(number.asInt(), id, state)) return answer;
  }
  return refused(id, kUnknownId, "unknown msg_id", state.replies);
}

std::string tokenGrant(int64_t token, ReplyStyle style) {
  return replyText(std::to_string(kTokenRequestId), 0, {{"param", std::to_string(token)}}, style);
}

std::string refusalReply(int id, int rval, ReplyStyle style) {
  return replyText(std::to_string(id), rval, {}, style);
}

std::string refusalText(const Answer& answer) {
  return std::to_string(answer.rval) + ", " + answer.why;
}

std::string switchNotice(CameraMode now, ReplyStyle style) {
  return notification(now == CameraMode::Capture ? "switch_to_cap_mode" : "switch_to_rec_mode", "",
                      style);
}

std::string clientDisconnectedNotice(ReplyStyle style) {
  return sent(objectText({{"msg_id", std::to_string(kClientDisconnectedId)}}, style), style);
}

std::string notification(const std::string& type, const std::string& param, ReplyStyle style) {
  Members members = {{"msg_id", std::to_string(kNotificationId)}, {"type", quoted(type)}};
  if (!param.empty()) members.push_back({"param", quoted(param)});
  return sent(objectText(members, style), style);
}

CameraState cameraPlaying(CameraSettings settings, CameraMode mode) {
  CameraState camera;
  camera.mode = mode;
  // The question reading and the firmware's text when the document does not say.
  if (settings.sessionSharing == "refusal") camera.reading = SessionReading::Refusal;
  if (settings.replyText == "compact") camera.replies = ReplyStyle::Compact;
  if (settings.replyText == "compact_rval_first") camera.replies = ReplyStyle::CompactRvalFirst;
  if (settings.modeSetting == kCameraMode) camera.modeSetting = kCameraMode;
  camera.batteryAsNumber = settings.battery == "number";
  camera.answersOptions = settings.optionsQuery != "unknown";
  camera.notifiesModeChange = settings.modeChange == "notified";
  camera.settings = std::move(settings);
  return camera;
}

void modeSwitched(CameraState& state) { state.switchedAtMs = state.clockMs; }

std::string reportedMode(const CameraState& state) {
  if (!state.reportedName.empty()) return state.reportedName;
  if (state.modeSetting == kCameraMode) {
    return state.mode == CameraMode::Capture ? "normal_capture" : "normal_record";
  }
  return modeName(state.mode);
}

std::string modeNotice(const CameraState& state) {
  if (state.modeSetting == kCameraMode) return notification(reportedMode(state), "", state.replies);
  return switchNotice(state.mode, state.replies);
}

}  // namespace tovrin::sim
