/*
 * Writes a list of camera settings as JSON text laid out by hand, and reads such text back through
 * the JSON library with strict checks. Writing joins escaped strings in list order and checks
 * nothing. Reading works from the outside in: the root object, its format, its version, then each
 * entry, stopping at the first thing wrong with a message in `problem`. The caller's list is
 * replaced only after the last entry has passed, so a failed read leaves it as it was.
 */
#include "probe/SettingsDocument.h"

#include <json/value.h>

#include <cstdio>
#include <set>

#include "util/JsonSupport.h"

namespace {

// Bytes beyond ASCII pass through as they came: the firmware's own text, exactly.
std::string quotedJson(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a byte such as 0xC3 is negative and would pass the < 0x20 test below;
    // the cast keeps it out of the escapes.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

bool readStringMember(const Json::Value& entry, const char* member, const std::string& where,
                      std::string& out, std::string& problem) {
  const Json::Value& value = memberOf(entry, member);
  if (!value.isString()) {
    problem = where + " has no string \"" + member + "\"";
    return false;
  }
  out = value.asString();
  return true;
}

bool readSetting(const Json::Value& entry, unsigned index, CameraSetting& setting,
                 std::string& problem) {
  // Counted from 0 and used until the name is known, so the first entry is "setting 0" in
  // messages.
  const std::string where = "setting " + std::to_string(index);
  if (!entry.isObject()) {
    problem = where + " is not an object";
    return false;
  }
  std::string permission;
  // The name must be read first: || evaluates the later calls only once it has succeeded, so their
  // messages can quote setting.name.
  if (!readStringMember(entry, "name", where, setting.name, problem) ||
      !readStringMember(entry, "value", where + " (" + setting.name + ")", setting.value,
                        problem) ||
      !readStringMember(entry, "permission", where + " (" + setting.name + ")", permission,
                        problem)) {
    return false;
  }
  if (permission != "settable" && permission != "readonly") {
    problem = "setting \"" + setting.name + "\": permission \"" + permission +
              "\" is neither \"settable\" nor \"readonly\"";
    return false;
  }
  setting.readOnly = permission == "readonly";
  const Json::Value& options = memberOf(entry, "options");
  // A null here counts as no list and leaves setting.options empty; the loop below appends, so the
  // caller passes a fresh setting.
  if (options.isNull()) return true;
  if (!options.isArray()) {
    problem = "setting \"" + setting.name + "\": \"options\" is not an array";
    return false;
  }
  for (const Json::Value& option : options) {
    if (!option.isString()) {
      problem = "setting \"" + setting.name + "\": an option is not a string";
      return false;
    }
    setting.options.push_back(option.asString());
  }
  return true;
}

}  // namespace

std::string settingsDocument(const std::vector<CameraSetting>& settings) {
  // Laid out by hand so that each setting reads as one entry, in the camera's order.
  std::string out = "{\n  \"format\": " + quotedJson(kSettingsFormat) +
                    ",\n  \"version\": " + std::to_string(kSettingsVersion) +
                    ",\n  \"settings\": [";
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const CameraSetting& s = settings[i];
    out += i == 0 ? "\n" : ",\n";
    out += "    { \"name\": " + quotedJson(s.name) + ", \"value\": " + quotedJson(s.value) +
           ", \"permission\": \"" + (s.readOnly ? "readonly" : "settable") +
           "\",\n      \"options\": [";
    for (std::size_t j = 0; j < s.options.size(); ++j) {
      out += (j == 0 ? "" : ", ") + quotedJson(s.options[j]);
    }
    out += "] }";
  }
  // An empty list closes on its own line as "settings": [], while entries put the bracket on a new
  // one.
  out += settings.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

bool readSettingsDocument(const std::string& text, std::vector<CameraSetting>& settings,
                          std::string& problem) {
  Json::Value root;
  if (!parseJson(text.data(), text.data() + text.size(), root) || !root.isObject()) {
    problem = "not a JSON object";
    return false;
  }
  const Json::Value& format = memberOf(root, "format");
  if (!format.isString() || format.asString() != kSettingsFormat) {
    problem = std::string("not a camera settings document (\"format\" must be \"") +
              kSettingsFormat + "\")";
    return false;
  }
  const Json::Value& version = memberOf(root, "version");
  // isInt goes first because asInt throws on a value it cannot convert, such as an array.
  if (!version.isInt() || version.asInt() != kSettingsVersion) {
    // toStyledString ends with a newline, which the loop below strips to keep the message on one
    // line: 2 gives "version 2: this reader knows version 1 only".
    problem = "version " + (version.isNull() ? std::string("missing") : version.toStyledString());
    while (!problem.empty() && problem.back() == '\n') problem.pop_back();
    problem += ": this reader knows version " + std::to_string(kSettingsVersion) + " only";
    return false;
  }
  const Json::Value& list = memberOf(root, "settings");
  if (!list.isArray()) {
    problem = "\"settings\" is not an array";
    return false;
  }
  std::vector<CameraSetting> read;
  std::set<std::string> names;
  for (unsigned i = 0; i < list.size(); ++i) {
    CameraSetting setting;
    if (!readSetting(list[i], i, setting, problem)) return false;
    if (!names.insert(setting.name).second) {
      problem = "setting \"" + setting.name + "\" is listed twice";
      return false;
    }
    read.push_back(std::move(setting));
  }
  settings = std::move(read);
  return true;
}
