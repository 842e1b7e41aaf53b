#include "tools/settings/SettingsDocument.h"

#include <json/reader.h>
#include <json/value.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tovrin::settings {

namespace {

// Deeper than any document goes: the root, the list, a setting, its
// options_when, one entry, its options, a text in its hex form and the digits.
constexpr int kMaxDepth = 10;

// Returns false whatever it is given, so that a check can set its message and leave in one return
// statement.
bool fail(std::string& problem, const std::string& what) {
  problem = what;
  return false;
}

// JsonCpp's "* Line 1, Column 52\n  Duplicate key: 'version'\n..." as one line:
// where, then what.
std::string firstError(const std::string& errors) {
  std::string out;
  std::size_t at = 0;
  for (int lines = 0; at < errors.size() && lines < 2;) {
    std::size_t end = errors.find('\n', at);
    if (end == std::string::npos) end = errors.size();
    // On a line of nothing but stars and spaces the search stops at the newline, or gives npos at
    // the end of the text. Either way `begin` is not below `end`, and the line does not count as
    // one of the two.
    std::size_t begin = errors.find_first_not_of("* ", at);
    if (begin < end) {
      out += (out.empty() ? "" : ": ") + errors.substr(begin, end - begin);
      ++lines;
    }
    // After a last line without a newline this is one past the size, which ends the loop.
    at = end + 1;
  }
  return out;
}

// Takes both letter cases, though hexDigits writes lower case. -1 marks a character that is no hex
// digit.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A text: a JSON string, or {"hex": "..."} holding bytes that are not UTF-8.
bool readText(const Json::Value& value, std::string& out) {
  // `out` is written on success alone, and no message is set: the callers know which member was at
  // fault and word it. A member that is missing arrives here as JSON null and is refused like one
  // of the wrong kind.
  if (value.isString()) {
    out = value.asString();
    return true;
  }
  // The object test must come first, since JsonCpp does not allow a member lookup on a number or
  // an array. A second member beside "hex" makes the object no text.
  if (!value.isObject() || value.size() != 1 || !value.isMember("hex")) return false;
  const Json::Value& hex = value["hex"];
  if (!hex.isString()) return false;
  const std::string digits = hex.asString();
  // An even count is what lets the loop below read digits[i + 1] without a check of its own.
  if (digits.size() % 2 != 0) return false;
  std::string bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = hexValue(digits[i]);
    const int low = hexValue(digits[i + 1]);
    if (high < 0 || low < 0) return false;
    // "4a" gives 4 * 16 + 10 = 74, the byte 'J'. An empty "hex" skips the loop and gives an empty
    // text.
    bytes += static_cast<char>(high * 16 + low);
  }
  out = bytes;
  return true;
}

// Appends to `out`, so a failure halfway leaves the texts read so far in it; callers must drop the
// setting or rule then. An empty array succeeds, while a missing member is null and fails.
bool readTexts(const Json::Value& list, std::vector<std::string>& out) {
  if (!list.isArray()) return false;
  for (const Json::Value& item : list) {
    std::string text;
    if (!readText(item, text)) return false;
    out.push_back(std::move(text));
  }
  return true;
}

// "options_when": [{"setting": T, "value": T, "options": [T, ...]}, ...].
bool readOptionsWhen(const Json::Value& list, const std::string& at, CameraSetting& setting,
                     std::string& problem) {
  if (!list.isArray()) return fail(problem, at + ": \"options_when\" must be an array");
  for (unsigned i = 0; i < list.size(); ++i) {
    const Json::Value& entry = list[i];
    const std::string where = at + ": options_when[" + std::to_string(i) + "]";
    if (!entry.isObject()) return fail(problem, where + " is not an object");
    OptionsWhen rule;
    // The named setting need not stand in the document: optionsInForce passes over a rule whose
    // setting the camera lacks.
    if (!readText(entry["setting"], rule.setting) || rule.setting.empty()) {
      return fail(problem, where + ": \"setting\" must be a non-empty text");
    }
    // Needs setting.name filled in already, which readSetting does before it reads anything else.
    // A rule on the setting itself would make its options depend on its own present value.
    if (rule.setting == setting.name) {
      return fail(problem, where + ": \"setting\" names the setting itself");
    }
    if (!readText(entry["value"], rule.value)) {
      return fail(problem, where + ": \"value\" must be a text");
    }
    if (!readTexts(entry["options"], rule.options)) {
      return fail(problem, where + ": \"options\" must be an array of texts");
    }
    // Document order is kept because optionsInForce takes the first rule that matches.
    setting.optionsWhen.push_back(std::move(rule));
  }
  return true;
}

// Fills `setting` member by member, so on failure it is half filled and must not be used. The name
// is read first because later messages carry it, as in "settings[3] (video_standard): ...".
bool readSetting(const Json::Value& entry, unsigned index, CameraSetting& setting,
                 std::string& problem) {
  const std::string where = "settings[" + std::to_string(index) + "]";
  if (!entry.isObject()) return fail(problem, where + " is not an object");
  if (!readText(entry["name"], setting.name) || setting.name.empty()) {
    return fail(problem, where + ": \"name\" must be a non-empty text");
  }
  const std::string at = where + " (" + setting.name + ")";
  if (!readText(entry["value"], setting.value)) {
    return fail(problem, at + ": \"value\" must be a text");
  }
  const Json::Value& permission = entry["permission"];
  // isString has to be asked before asString, which throws for an array or an object.
  if (!permission.isString() ||
      (permission.asString() != "settable" && permission.asString() != "readonly")) {
    return fail(problem, at + ": \"permission\" must be \"settable\" or \"readonly\"");
  }
  setting.readOnly = permission.asString() == "readonly";
  const Json::Value& options = entry["options"];
  // Required even when the camera listed none: the document then says [].
  if (!readTexts(options, setting.options)) {
    return fail(problem, at + ": \"options\" must be an array of texts");
  }
  // Pairs each optional flag with the field it sets, so both go through one check. An absent flag
  // keeps the field's default of false; 1 or "true" in place of a JSON true is refused.
  for (const auto& flag : {std::make_pair("options_unknown", &CameraSetting::optionsUnknown),
                           std::make_pair("free_text", &CameraSetting::freeText)}) {
    if (!entry.isMember(flag.first)) continue;
    if (!entry[flag.first].isBool()) {
      return fail(problem, at + ": \"" + flag.first + "\" must be true or false");
    }
    setting.*flag.second = entry[flag.first].asBool();
  }
  if (entry.isMember("options_when")) {
    return readOptionsWhen(entry["options_when"], at, setting, problem);
  }
  return true;
}

// `text` as strict JSON, nested at most kMaxDepth levels.
bool parseStrictly(const std::string& text, Json::Value& root, std::string& problem) {
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  builder["stackLimit"] = kMaxDepth;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
      return fail(problem, "not valid JSON: " + firstError(errors));
    }
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return fail(problem,
                "not valid JSON: nested more than " + std::to_string(kMaxDepth) + " levels deep");
  }
  return true;
}

// "while_recording" or "while_viewfinder": which settings, and the rval.
bool readRefusedWhile(const Json::Value& root, const char* member, RefusedWhile& out,
                      std::string& problem) {
  if (!root.isMember(member)) return true;
  const Json::Value& value = root[member];
  const std::string shape = std::string("\"") + member +
                            "\" must be an object with \"refuses\" (a list of setting names, or "
                            "\"all\") and \"rval\" (an integer from -1000 to -1)";
  if (!value.isObject()) return fail(problem, shape);
  const Json::Value& refuses = value["refuses"];
  const Json::Value& rval = value["rval"];
  if (!rval.isInt() || rval.asInt() < -1000 || rval.asInt() > -1) return fail(problem, shape);
  RefusedWhile read;
  read.rval = rval.asInt();
  if (refuses.isString() && refuses.asString() == "all") {
    read.all = true;
  } else if (refuses.isArray()) {
    for (const Json::Value& name : refuses) {
      if (!name.isString()) return fail(problem, shape);
      read.settings.push_back(name.asString());
    }
  } else {
    return fail(problem, shape);
  }
  out = std::move(read);
  return true;
}

// How the camera behaves, as far as the document says, into `described`.
bool readBehaviour(const Json::Value& root, CameraBehaviour& described, std::string& problem) {
  // Each optional word of the camera's behaviour, with the two (or three) it may be.
  const struct {
    const char* member;
    std::vector<const char*> may;
    std::string CameraBehaviour::*into;
  } words[] = {
      {"session_sharing", {"question", "refusal"}, &CameraBehaviour::sessionSharing},
      {"reply_text", {"firmware", "compact", "compact_rval_first"}, &CameraBehaviour::replyText},
      {"options_query", {"answered", "unknown"}, &CameraBehaviour::optionsQuery},
      {"mode_change", {"quiet", "notified"}, &CameraBehaviour::modeChange},
      {"mode_setting", {"system_mode", "camera_mode"}, &CameraBehaviour::modeSetting},
      {"battery", {"text", "number"}, &CameraBehaviour::battery}};
  for (const auto& word : words) {
    if (!root.isMember(word.member)) continue;
    const Json::Value& value = root[word.member];
    bool known = false;
    for (const char* may : word.may) known = known || (value.isString() && value.asString() == may);
    if (!known) {
      // "A" or "B", "A", "B" or "C"
      std::string words;
      for (std::size_t i = 0; i < word.may.size(); ++i) {
        words += std::string(i == 0                     ? ""
                             : i + 1 == word.may.size() ? " or "
                                                        : ", ") +
                 "\"" + word.may[i] + "\"";
      }
      return fail(problem, std::string("\"") + word.member + "\" must be " + words);
    }
    described.*word.into = value.asString();
  }
  if (!readRefusedWhile(root, "while_recording", described.whileRecording, problem) ||
      !readRefusedWhile(root, "while_viewfinder", described.whileViewfinder, problem)) {
    return false;
  }
  if (root.isMember("busy_after_mode_switch_ms")) {
    const Json::Value& busy = root["busy_after_mode_switch_ms"];
    if (!busy.isInt() || busy.asInt() < 0 || busy.asInt() > kMaxBusyAfterModeSwitchMs) {
      return fail(problem, "\"busy_after_mode_switch_ms\" must be an integer from 0 to " +
                               std::to_string(kMaxBusyAfterModeSwitchMs));
    }
    described.busyAfterModeSwitchMs = busy.asInt();
  }
  return true;
}

bool readDocument(const std::string& text, std::vector<CameraSetting>& settings,
                  std::string& problem, CameraBehaviour* behaviour) {
  Json::Value root;
  if (!parseStrictly(text, root, problem)) return false;
  if (!root.isObject()) return fail(problem, "not a JSON object");
  const Json::Value& format = root["format"];
  if (!format.isString() || format.asString() != kSettingsFormat) {
    return fail(problem, std::string("not a camera settings document (\"format\" must be \"") +
                             kSettingsFormat + "\")");
  }
  const Json::Value& version = root["version"];
  if (version.type() != Json::intValue && version.type() != Json::uintValue) {
    return fail(problem, "\"version\" must be an integer");
  }
  if (!version.isInt() || version.asInt() != kSettingsVersion) {
    return fail(problem, "version " + version.asString() + " is not known here (this reads " +
                             std::to_string(kSettingsVersion) + ")");
  }
  const Json::Value& list = root["settings"];
  if (!list.isArray()) return fail(problem, "\"settings\" must be an array");
  if (list.size() > kMaxCameraSettings) {
    return fail(problem, std::to_string(list.size()) + " settings, more than the " +
                             std::to_string(kMaxCameraSettings) + " a document may hold");
  }
  CameraBehaviour described;
  if (!readBehaviour(root, described, problem)) return false;
  // Every entry is kept, one named twice too: real cameras list some settings
  // more than once, and the document is what the camera listed.
  std::vector<CameraSetting> read;
  for (unsigned i = 0; i < list.size(); ++i) {
    CameraSetting setting;
    if (!readSetting(list[i], i, setting, problem)) return false;
    read.push_back(std::move(setting));
  }
  settings = std::move(read);
  if (behaviour) *behaviour = described;
  return true;
}

std::string tooLarge() {
  return "larger than the " + std::to_string(kMaxSettingsDocumentBytes) +
         " bytes a settings document may hold";
}

}  // namespace

std::string hexDigits(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // A plain char may be signed, and a negative one would give an index outside kDigits. As
    // unsigned, 0xc3 gives 'c' from its upper four bits and '3' from its lower four.
    const unsigned char byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xf];
  }
  return out;
}

bool readSettingsDocument(const std::string& text, std::vector<CameraSetting>& settings,
                          std::string& problem, CameraBehaviour* behaviour) {
  // Tested before parsing, as a parsed document takes many times the size of its text. A text of
  // exactly the bound passes.
  if (text.size() > kMaxSettingsDocumentBytes) return fail(problem, tooLarge());
  // Within the bound a machine that is short of memory is the one case left.
  try {
    return readDocument(text, settings, problem, behaviour);
  } catch (const std::bad_alloc&) {
    return fail(problem, "not enough memory to read it");
  }
}

bool loadSettingsDocument(const std::string& path, std::vector<CameraSetting>& settings,
                          std::string& problem, CameraBehaviour* behaviour) {
  // Binary mode keeps the bytes as they are, with no line ending translated.
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(problem, std::string("cannot read it: ") + std::strerror(errno));
  // One byte past the bound tells a document too large from one just at it.
  std::string text(kMaxSettingsDocumentBytes + 1, '\0');
  in.read(&text[0], static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the end and fail flags, which is the normal case, so bad()
  // alone is tested.
  if (in.bad()) return fail(problem, std::string("cannot read it: ") + std::strerror(errno));
  // Cuts off the zero bytes of the buffer that the file did not fill; they would otherwise be
  // parsed as part of the document.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return readSettingsDocument(text, settings, problem, behaviour);
}

}  // namespace tovrin::settings
