#include "tools/check/ProgramRules.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "link/CameraProtocol.h"
#include "tools/check/ShownText.h"
#include "tools/text/EditDistance.h"
#include "util/JsonSupport.h"

namespace tovrin::check {

bool isReportedModeName(const std::string& name) { return name == "capture" || name == "record"; }

unsigned presetsEverApplied(const Json::Value& root, const std::string& mode) {
  const Json::Value& presets = memberOf(memberOf(root, mode), "modes");
  if (!presets.isArray()) return 0;
  if (isReportedModeName(mode)) return presets.size();
  const Json::Value& record = memberOf(memberOf(root, "record"), "modes");
  // Can exceed the mode's own count, so it is a bound and not an index: with 3 presets in record,
  // a mode of 5 has presets 3 and 4 out of reach, while a mode of 2 still yields 3.
  return std::max(1u, record.isArray() ? record.size() : 0u);
}

std::string knownLedIds() {
  std::string list;
  for (int i = 0; i < kStatusLedCount; ++i) {
    if (i > 0) list += i + 1 == kStatusLedCount ? " and " : ", ";
    list += quoted(kStatusLeds[i].id);
  }
  return list;
}

bool isMessageId(const Json::Value& msgId) {
  return msgId.type() == Json::intValue || msgId.type() == Json::uintValue;
}

namespace {

std::string trimmedLowerCase(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  std::string out = text.substr(first, last - first + 1);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

const char* closestName(const std::string& text, const std::vector<const char*>& known) {
  const std::string wanted = trimmedLowerCase(text);
  if (wanted.empty()) return nullptr;
  const char* closest = nullptr;
  std::size_t best = 0;
  for (const char* name : known) {
    const std::size_t allowed = std::strlen(name) < 4 ? 1 : 2;
    const std::size_t distance = text::editDistance(wanted, name, allowed);
    if (distance <= allowed && (!closest || distance < best)) {
      best = distance;
      closest = name;
    }
  }
  return closest;
}

const char* closestLedId(const Json::Value& id) {
  if (!id.isString()) return nullptr;
  std::vector<const char*> ids;
  // The pointers go to the table's own strings, so the result outlives this vector.
  for (const StatusLed& led : kStatusLeds) ids.push_back(led.id);
  return closestName(id.asString(), ids);
}

std::string writtenForm(const Json::Value& scalar) {
  std::string text = styledForm(scalar);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string ownReplyEffect(const Json::Value& message) {
  const Json::Value& msgId = memberOf(message, "msg_id");
  // As the camera would echo it: its number, however it was written.
  if (!msgId.isNumeric() || !msgId.isInt64()) return "";
  const Json::Value& type = memberOf(message, "type");
  switch (msgId.asLargestInt()) {
    case kClientDisconnectedId:
      return "the program takes it for \"client disconnected\": it forgets the token and the "
             "camera's mode, and asks for a new token 5 s later";
    case kTokenReplyId:
      return "the program takes it for a token reply: on success its \"param\" becomes the "
             "session token, and the program asks for the system mode again";
    case kSettingReplyId:
      if (!type.isString() || type.asString() != "system_mode") return "";
      return "the program takes it for a system-mode reply: on success its \"param\" becomes "
             "the camera's mode, which selects the presets of the next switch";
    default:
      return "";
  }
}

}  // namespace tovrin::check
