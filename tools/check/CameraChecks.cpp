#include "tools/check/CameraChecks.h"

#include <map>
#include <string>

#include "link/CameraProtocol.h"
#include "tools/check/ProgramRules.h"
#include "tools/check/ShownText.h"
#include "tools/text/EditDistance.h"
#include "util/JsonSupport.h"

namespace tovrin::check {

namespace {

const settings::CameraSetting* settingNamed(const std::vector<settings::CameraSetting>& camera,
                                            const std::string& name) {
  for (const settings::CameraSetting& setting : camera) {
    if (setting.name == name) return &setting;
  }
  return nullptr;
}

// The ids that start and stop recording and the viewfinder, which the program
// sends as written; only the checker counts them.
constexpr int64_t kViewfinderStartId = 259;
constexpr int64_t kViewfinderStopId = 260;
constexpr int64_t kRecordStartId = 513;
constexpr int64_t kRecordStopId = 514;

// A setting name more than a few letters off is no misspelling of it.
constexpr std::size_t kNearSettingEdits = 3;
// A value further from every one the camera offers is not a slip for any of them.
constexpr std::size_t kNearValueEdits = 10;

// The known text nearest `text`, within `limit` edits; the first of equals, in the
// camera's order. None when every one is further.
const std::string* closestOf(const std::string& text, const std::vector<std::string>& known,
                             std::size_t limit) {
  const std::string* closest = nullptr;
  std::size_t best = limit;
  for (const std::string& candidate : known) {
    const std::size_t distance = text::editDistance(text, candidate, best);
    if (distance < best || (!closest && distance == best)) {
      closest = &candidate;
      best = distance;
    }
  }
  return closest;
}

// The values a preset's earlier changes set, which the camera took: a later
// message is judged under them, as the camera then holds them.
using ValuesSet = std::map<std::string, std::string>;

// What a preset has started so far.
struct Started {
  bool recording = false;
  bool viewfinder = false;
};

void checkMessage(const Json::Value& message, const std::vector<settings::CameraSetting>& camera,
                  const settings::CameraBehaviour& behaviour, const Started& started,
                  ValuesSet& set, std::vector<Finding>& findings) {
  const auto warn = [&findings](const Json::Value& at, const std::string& text) {
    findings.push_back(Finding{at.getOffsetStart(), Severity::kWarning, text});
  };
  const Json::Value& type = memberOf(message, "type");
  if (!type.isString()) {
    warn(message.isMember("type") ? type : message,
         "setting change without a string \"type\": the camera refuses it, having no such "
         "setting");
    return;
  }
  const settings::CameraSetting* setting = settingNamed(camera, type.asString());
  if (!setting) {
    std::vector<std::string> names;
    for (const settings::CameraSetting& known : camera) names.push_back(known.name);
    const std::string* closest = closestOf(type.asString(), names, kNearSettingEdits);
    // Real cameras take some settings they do not list (camera_clock): not listed
    // is not refused.
    warn(type, "the camera does not list a setting " + quoted(type.asString()) +
                   (closest ? "; did you mean " + quoted(*closest) + "?" : "") +
                   ": it may take it all the same, as cameras take some settings they do not "
                   "list, or refuse this message");
    return;
  }
  if (setting->readOnly) {
    warn(type, "setting " + quoted(setting->name) +
                   " is read-only on the camera: it refuses this message");
    return;
  }
  for (const auto& spell :
       {std::make_pair(started.recording ? &behaviour.whileRecording : nullptr,
                       "while it records (after this preset's 513)"),
        std::make_pair(started.viewfinder ? &behaviour.whileViewfinder : nullptr,
                       "while its viewfinder runs (after this preset's 259)")}) {
    if (spell.first && spell.first->refuses(setting->name)) {
      warn(type, "the camera refuses to change " + quoted(setting->name) + " " + spell.second +
                     ", with " + std::to_string(spell.first->rval) + ": it refuses this message");
      return;
    }
  }
  const Json::Value& param = memberOf(message, "param");
  // Text of its own, or values the camera would not list: nothing to hold it to.
  if (param.isString() && (setting->freeText || setting->optionsUnknown)) {
    set[setting->name] = param.asString();
    return;
  }
  // Under the values in force: video_resolution's under its video_standard, as
  // the document has it or as an earlier message of the preset set it.
  const std::vector<std::string>& options =
      settings::optionsInForce(setting->options, setting->optionsWhen,
                               [&camera, &set](const std::string& name) -> const std::string* {
                                 const auto changed = set.find(name);
                                 if (changed != set.end()) return &changed->second;
                                 const settings::CameraSetting* other = settingNamed(camera, name);
                                 return other ? &other->value : nullptr;
                               });
  if (param.isString()) {
    for (const std::string& option : options) {
      if (option == param.asString()) {
        set[setting->name] = option;
        return;
      }
    }
  }
  const Json::Value& at = message.isMember("param") ? param : message;
  const std::string value =
      message.isMember("param") ? describeValue(param) : std::string("no \"param\"");
  if (options.empty()) {
    warn(at, value + " is not a value the camera offers for " + quoted(setting->name) +
                 ": it lists none, and refuses this message");
    return;
  }
  const std::string* closest =
      closestOf(param.isString() ? param.asString() : "", options, kNearValueEdits);
  warn(at, value + " is not among the camera's values for " + quoted(setting->name) +
               ": it refuses this message; " +
               (closest ? "the closest it offers is " + quoted(*closest)
                        : std::string("none of its values is near this one")));
}

}  // namespace

std::vector<Finding> checkAgainstCamera(const Json::Value& root,
                                        const std::vector<settings::CameraSetting>& camera,
                                        const settings::CameraBehaviour* behaviour) {
  const settings::CameraBehaviour notSaid;
  const settings::CameraBehaviour& refusing = behaviour ? *behaviour : notSaid;
  std::vector<Finding> findings;
  if (!root.isObject()) return findings;
  for (const std::string& mode : root.getMemberNames()) {
    const Json::Value& presets = memberOf(memberOf(root, mode), "modes");
    if (!presets.isArray()) continue;
    for (const Json::Value& preset : presets) {
      const Json::Value& messages = memberOf(preset, "messages");
      if (!messages.isArray()) continue;
      // Each preset from the document's values.
      ValuesSet set;
      Started started;
      for (const Json::Value& message : messages) {
        if (!message.isObject()) continue;
        const Json::Value& msgId = memberOf(message, "msg_id");
        // isInt64 first: a msg_id past the signed range is no setting change,
        // and asLargestInt would throw on it.
        if (!isMessageId(msgId) || !msgId.isInt64()) continue;
        switch (msgId.asInt64()) {
          case kSetSettingId:
            checkMessage(message, camera, refusing, started, set, findings);
            break;
          case kRecordStartId:
          case kRecordStopId:
            started.recording = msgId.asInt64() == kRecordStartId;
            break;
          case kViewfinderStartId:
          case kViewfinderStopId:
            started.viewfinder = msgId.asInt64() == kViewfinderStartId;
            break;
          default:
            break;
        }
      }
    }
  }
  return findings;
}

}  // namespace tovrin::check
