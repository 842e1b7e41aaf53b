#include "tools/check/StructureChecks.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "link/CameraProtocol.h"
#include "presets/PresetEffect.h"
#include "tools/check/ProgramRules.h"
#include "tools/check/Quote.h"
#include "tools/check/TextOutline.h"
#include "util/JsonSupport.h"
#include "util/Utf8.h"

namespace tovrin::check {

namespace {

const std::vector<const char*> kReportedModes = {"capture", "record"};

// ", did you mean X?" for a name close to one of `known`, else "".
std::string didYouMean(const std::string& name, const std::vector<const char*>& known) {
  const char* closest = closestName(name, known);
  return closest ? "; did you mean " + quoted(closest) + "?" : "";
}

std::string hexByte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", byte);
  return text;
}

// Which encoding text that is not UTF-8 was most likely saved in, from the bytes
// at its first bad one.
std::string likelyEncoding(const std::string& text, std::size_t at) {
  const unsigned char byte = static_cast<unsigned char>(text[at]);
  const unsigned char next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
  if (byte == 0xED && next >= 0xA0 && next <= 0xBF) {
    return "UTF-8 with each half of a surrogate pair encoded alone (CESU-8)";
  }
  if (byte == 0xC0 || byte == 0xC1) return "modified UTF-8, which writes NUL as 0xc0 0x80";
  if (byte >= 0x80 && byte <= 0x9F) return "Windows-1252";
  return "Latin-1 (ISO 8859-1) or Windows-1252";
}

class Checker {
 public:
  explicit Checker(const LoadedConfig& loaded)
      : root(loaded.root), text(loaded.text), loaded(loaded) {}

  std::vector<Finding> findings;

  void checkRoot() {
    if (!root.isObject()) {
      error(root, "the top level must be an object with one member per camera mode: no presets");
      return;
    }
    for (const std::string& mode : root.getMemberNames()) {
      checkMode(mode, memberOf(root, mode));
    }
    for (const LeftOut& part : loaded.leftOut) {
      if (part.why != LeftOutWhy::kNestedTooDeep) continue;
      findings.push_back(Finding{part.offset, Severity::kError,
                                 "left out: the program keeps nothing nested deeper than " +
                                     std::to_string(kConfigDepthLimit) + " levels in the file"});
    }
  }

 private:
  const Json::Value& root;
  const std::string& text;  // what the reader was given; offsets are into it
  const LoadedConfig& loaded;

  // The raw text of a scalar, as written in the file.
  std::string written(const Json::Value& value) const {
    const std::ptrdiff_t start = value.getOffsetStart();
    const std::ptrdiff_t limit = value.getOffsetLimit();
    if (start < 0 || limit < start || static_cast<std::size_t>(limit) > text.size()) return "";
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(limit - start));
  }

  void error(const Json::Value& at, const std::string& message) {
    findings.push_back(Finding{at.getOffsetStart(), Severity::kError, message});
  }

  void warning(const Json::Value& at, const std::string& message) {
    findings.push_back(Finding{at.getOffsetStart(), Severity::kWarning, message});
  }

  void warnIgnored(const Json::Value& at, const std::string& member,
                   const std::vector<const char*>& read, const std::string& what) {
    warning(at, quoted(member) + " is ignored: the program reads only " + what +
                    didYouMean(member, read));
  }

  void checkMode(const std::string& mode, const Json::Value& entry) {
    if (!entry.isObject() && !isReportedModeName(mode)) {
      // Such as "version": 2. The program never looks at it.
      warning(entry, quoted(mode) +
                         " is not a camera mode's section (not an object): the "
                         "program ignores it" +
                         didYouMean(mode, kReportedModes));
      return;
    }
    if (!isReportedModeName(mode)) {
      warning(entry, "mode " + quoted(mode) +
                         " is used only if the camera reports it as its system mode; "
                         "the camera reports \"capture\" and \"record\"" +
                         didYouMean(mode, kReportedModes));
    }
    if (!entry.isObject()) {
      error(entry, "mode " + quoted(mode) + " must be an object with \"modes\": no presets");
      return;
    }
    for (const std::string& member : entry.getMemberNames()) {
      if (member == "modes") continue;
      warnIgnored(memberOf(entry, member), member, {"modes"}, "\"modes\" in a mode");
    }
    if (!entry.isMember("modes")) {
      warning(entry, "mode " + quoted(mode) + " has no \"modes\": no presets");
      return;
    }
    const Json::Value& presets = memberOf(entry, "modes");
    if (!presets.isArray()) {
      error(presets, "\"modes\" must be an array of presets: no presets for " + quoted(mode));
      return;
    }
    if (presets.empty()) {
      warning(presets, "\"modes\" is empty: no presets for " + quoted(mode));
    }
    const std::vector<PresetEffect>& effects = loaded.presets.at(mode);
    for (unsigned i = 0; i < presets.size(); ++i) {
      checkPreset(mode, i, presets[i], effects[i]);
    }
    if (!isReportedModeName(mode)) checkReach(mode, presets);
  }

  // Another mode's section is applied at record's current index, which a double
  // switch in record moves through record's own list only.
  void checkReach(const std::string& mode, const Json::Value& presets) {
    const Json::Value& record = memberOf(memberOf(root, "record"), "modes");
    const unsigned recordCount = record.isArray() ? record.size() : 0;
    for (unsigned i = presetsEverApplied(root, mode); i < presets.size(); ++i) {
      warning(presets[i], "preset " + std::to_string(i) + " of " + quoted(mode) +
                              " is never applied: this mode uses record's current preset "
                              "index, and record has " +
                              (recordCount == 0 ? std::string("no presets, so only preset 0")
                                                : std::to_string(recordCount) + " (0 to " +
                                                      std::to_string(recordCount - 1) + ")"));
    }
  }

  // Explains what decodePreset says the program passes over or reads in an
  // unexpected way.
  void checkPreset(const std::string& mode, unsigned index, const Json::Value& preset,
                   const PresetEffect& effect) {
    const std::string label = "preset " + std::to_string(index) + " of " + quoted(mode);
    const std::vector<PassedOver>& parts = effect.passedOver;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const PassedOver& part = parts[i];
      const Json::Value& at = *part.at;
      switch (part.why) {
        case PassedOverWhy::kPresetNotAnObject:
          error(at, label +
                        " must be an object: selecting it stops the LED patterns and "
                        "sends nothing");
          break;
        case PassedOverWhy::kIgnoredPresetMember:
          warnIgnored(at, part.member, kPresetMembers,
                      "\"name\", \"leds\" and \"messages\" in a preset");
          break;
        case PassedOverWhy::kNoName:
          warning(at, label + " has no \"name\": the log shows no name when it is selected");
          break;
        case PassedOverWhy::kNameNotText:
          warning(at, "\"name\" is not a string: the log shows no name");
          break;
        case PassedOverWhy::kLedsNotAnArray:
          error(at, "\"leds\" must be an array: no LED patterns are applied");
          break;
        case PassedOverWhy::kLedEntryNotAnObject:
          error(at,
                "LED entry skipped: it must be an object with \"id\", \"pattern\" and "
                "\"interval\"");
          break;
        case PassedOverWhy::kIgnoredLedEntryMember:
          warnIgnored(at, part.member, kLedEntryMembers,
                      "\"id\", \"pattern\" and \"interval\" in an LED entry");
          break;
        case PassedOverWhy::kLedMemberMissing: {
          // One finding names every member the entry lacks.
          std::string missing = quoted(part.member);
          for (; i + 1 < parts.size() && parts[i + 1].also &&
                 parts[i + 1].why == PassedOverWhy::kLedMemberMissing;
               ++i) {
            missing += ", " + quoted(parts[i + 1].member);
          }
          error(at, "LED entry skipped: missing " + missing);
          break;
        }
        case PassedOverWhy::kUnknownLed: {
          const char* closest = closestLedId(at);
          error(at, "LED entry skipped: unknown LED " + describeValue(at) +
                        (closest ? "; did you mean " + quoted(closest) + "?"
                                 : "; the LEDs are " + knownLedIds()));
          break;
        }
        case PassedOverWhy::kPatternNotText:
          error(at, "LED entry skipped: \"pattern\" must be a string");
          break;
        case PassedOverWhy::kNotAStepLength:
          error(at,
                "LED entry skipped: \"interval\" must be a whole number of milliseconds "
                "from 1 to 2147483647");
          break;
        case PassedOverWhy::kLedEntryReplaced:
          checkPlayedEntry(at);
          warning(*part.by, "second entry for " + quoted(memberOf(at, "id").asString()) +
                                " in this preset: this one replaces the earlier one");
          break;
        case PassedOverWhy::kMessagesNotAnArray:
          error(at, "\"messages\" must be an array: no messages are sent");
          break;
        case PassedOverWhy::kMessageNotAnObject:
          error(at, "message not sent: it must be an object");
          break;
        case PassedOverWhy::kMessageTooDeep:
          findings.push_back(Finding{
              leftOutAt(at), Severity::kError,
              "message not sent: it nests deeper than " + std::to_string(kMessageDepthLimit) +
                  " levels here, more than any camera command; the program leaves it out"});
          break;
        case PassedOverWhy::kMessageNotUtf8:
          reportNotUtf8(at);
          break;
      }
    }
    const Json::Value& name = memberOf(preset, "name");
    if (effect.named && !name.isString()) {
      warning(name, "\"name\" is not a string: the log shows it as " + quoted(effect.name));
    }
    for (const PlayedLed& played : effect.leds) {
      if (played.entry) checkPlayedEntry(*played.entry);
    }
    for (const SentMessage& sent : effect.messages) checkSentMessage(*sent.message);
  }

  // An entry the program gives its LED, if only until a later one replaces it.
  void checkPlayedEntry(const Json::Value& entry) {
    const Json::Value& pattern = memberOf(entry, "pattern");
    checkPattern(pattern);
    checkStepLength(memberOf(entry, "interval"), pattern.asString());
  }

  void checkStepLength(const Json::Value& interval, const std::string& steps) {
    const int ms = interval.asInt();
    if (ms >= static_cast<int>(kLedTickMs)) return;
    // A pattern of one level looks the same at any speed.
    if (steps.find_first_not_of(steps[0]) == std::string::npos) return;
    warning(interval, "interval " + std::to_string(ms) + " ms is shorter than the LED tick of " +
                          std::to_string(kLedTickMs) +
                          " ms: the LED changes only on a tick, to the step due then, so steps "
                          "are skipped and the pattern plays as uneven stretches of " +
                          std::to_string(kLedTickMs) + " ms or more");
  }

  void checkPattern(const Json::Value& pattern) {
    const std::string steps = pattern.asString();
    if (steps.empty()) {
      warning(pattern, "empty pattern: the LED stays at its last level");
      return;
    }
    std::string odd;
    bool beyondAscii = false;
    for (const char step : steps) {
      if (static_cast<unsigned char>(step) >= 0x80) {
        beyondAscii = true;
      } else if (step != '0' && step != '1' && odd.find(step) == std::string::npos) {
        odd += step;
      }
    }
    if (beyondAscii) {
      // The program steps through bytes, so one accented letter is two steps.
      warning(pattern, "pattern " + quoted(steps) + " plays as " + std::to_string(steps.size()) +
                           " steps, one per byte: " + stepsAsPlayed(steps) +
                           "; steps other than '0' and '1' keep the LED at its level");
    } else if (!odd.empty()) {
      warning(pattern, "pattern steps " + quoted(odd) +
                           " are neither '0' nor '1': the LED keeps its level during them");
    }
  }

  // Where the loader says `value`, which it left out, gets too deep.
  std::ptrdiff_t leftOutAt(const Json::Value& value) const {
    for (const LeftOut& part : loaded.leftOut) {
      if (part.value == &value) return part.offset;
    }
    return value.getOffsetStart();
  }

  void reportNotUtf8(const Json::Value& message) {
    const std::ptrdiff_t start = message.getOffsetStart();
    const std::ptrdiff_t limit = message.getOffsetLimit();
    const std::string raw =
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(limit - start));
    const std::size_t bad = firstNonUtf8Byte(raw);
    if (bad == std::string::npos) {
      // Bytes the reader made of an escape, such as a lone "\udc00".
      error(message,
            "message not sent: an escape in it makes text that is not UTF-8 (a lone "
            "surrogate), which would reach the camera altered");
      return;
    }
    findings.push_back(
        Finding{start + static_cast<std::ptrdiff_t>(bad), Severity::kError,
                "message not sent: byte " + hexByte(static_cast<unsigned char>(raw[bad])) +
                    " is not UTF-8; the text looks like " + likelyEncoding(raw, bad) +
                    ". The program skips a message with such text, which would "
                    "reach the camera altered: save the file as UTF-8"});
  }

  void checkMessageId(const Json::Value& message) {
    const Json::Value& msgId = memberOf(message, "msg_id");
    if (msgId.type() == Json::realValue) {
      // Written with a fraction or an exponent, or an integer beyond 64 bits.
      const std::string asWritten = written(msgId);
      const bool integerText = asWritten.find_first_of(".eE") == std::string::npos;
      warning(msgId, "\"msg_id\" " + asWritten +
                         (integerText ? " is beyond the 64-bit integers the program reads, so "
                                        "it is read as a real number"
                                      : " is a real number, not an integer") +
                         ": it is sent as " + writtenForm(msgId) +
                         ", and a camera may not take that for a command number");
    }
    // The camera takes the last "msg_id" it is sent, and a name cut to it at a NUL
    // goes out after the message's own: it is that one's to say what happens
    // (checkNamesSent).
    const std::vector<std::string> names = message.getMemberNames();
    if (std::any_of(names.begin(), names.end(), [](const std::string& name) {
          return name != "msg_id" && name.substr(0, name.find('\0')) == "msg_id";
        })) {
      return;
    }
    if (msgId.type() != Json::realValue && !isMessageId(msgId)) {
      const Json::Value& at = message.isMember("msg_id") ? msgId : message;
      warning(at,
              "message has no integer \"msg_id\": it is sent as it is and the camera "
              "cannot act on it");
    }
    const std::string effect = ownReplyEffect(message);
    if (!effect.empty()) {
      warning(msgId, "the camera's reply to this message carries its msg_id " +
                         std::to_string(msgId.asLargestInt()) + ", and " + effect);
    }
  }

  // Numbers that go out in another form than they are written in. A real
  // "msg_id" has its own warning, odd spellings theirs (CheckConfig.cpp).
  void checkNumbersSent(const Json::Value& value, const Json::Value* message) {
    if (value.isArray() || value.isObject()) {
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (message && it.name() == "msg_id" && it->type() == Json::realValue) continue;
        checkNumbersSent(*it, nullptr);
      }
      if (value.isObject()) checkNamesSent(value, message);
      return;
    }
    if (!value.isNumeric()) return;
    const std::string asWritten = written(value);
    const std::string sent = writtenForm(value);
    if (asWritten.empty() || asWritten == sent || !numberSpellingProblem(asWritten).empty()) return;
    std::string why;
    if (value.type() == Json::realValue) {
      why = asWritten.find_first_of(".eE") == std::string::npos
                ? ": an integer beyond 64 bits is read as a real number"
                : ": the program keeps a number with a fraction or exponent as the nearest "
                  "binary real and writes it with up to 17 digits";
    }
    warning(value, "number " + asWritten + " is sent as " + sent + why);
  }

  // The writer cuts a member name at a NUL. `message` is the object when it is a
  // message itself, whose "token" and "msg_id" the camera acts on.
  void checkNamesSent(const Json::Value& object, const Json::Value* message) {
    const std::vector<std::string> names = object.getMemberNames();
    for (const std::string& name : names) {
      const std::size_t nul = name.find('\0');
      if (nul == std::string::npos) continue;
      const std::string cut = name.substr(0, nul);
      const auto sentAs = [&](const std::string& other) {
        return other.substr(0, other.find('\0')) == cut;
      };
      const bool clash = std::count_if(names.begin(), names.end(), sentAs) > 1;
      // The names go out in this order, so the camera, which keeps the last of
      // a repeated member, keeps the last one cut to this name.
      const auto lastSentAs = std::find_if(names.rbegin(), names.rend(), sentAs);
      const bool last = lastSentAs != names.rend() && *lastSentAs == name;
      std::string what = "member name " + quoted(name) + " holds a NUL: it is sent cut there, as " +
                         quoted(cut) +
                         (clash ? ", a name another member of this object is sent with too" : "");
      if (message && cut == "token") {
        if (!message->isMember("token")) {
          what += ", beside the session's \"token\", which the program adds";
        }
        if (last) {
          what +=
              ": the camera takes the last \"token\", this one, answers -4 (token invalid), "
              "and the program ends the session";
        }
      } else if (message && cut == "msg_id" && last) {
        what += ": the camera takes the last \"msg_id\", this one";
        Json::Value asTaken = *message;
        asTaken["msg_id"] = memberOf(object, name);
        const std::string effect = ownReplyEffect(asTaken);
        what += effect.empty()
                    ? ": it acts on " + describeValue(memberOf(object, name))
                    : ", so its reply carries msg_id " +
                          std::to_string(asTaken["msg_id"].asLargestInt()) + ", and " + effect;
      }
      warning(memberOf(object, name), what);
    }
  }

  // The writer sends the joined character as the pair of escapes that spells it.
  void checkEscapesSent(const Json::Value& message) {
    const std::ptrdiff_t start = message.getOffsetStart();
    const std::ptrdiff_t limit = message.getOffsetLimit();
    if (start < 0 || limit < start) return;
    for (const JoinedSurrogateEscapes& pair : findJoinedSurrogateEscapes(
             text, static_cast<std::size_t>(start), static_cast<std::size_t>(limit))) {
      const unsigned long above = pair.joined - 0x10000;
      char joined[16];
      std::snprintf(joined, sizeof joined, "U+%04lX", pair.joined);
      char sent[32];
      std::snprintf(sent, sizeof sent, "\\u%04lx\\u%04lx", 0xD800 + (above >> 10),
                    0xDC00 + (above & 0x3FF));
      findings.push_back(Finding{pair.offset, Severity::kWarning,
                                 "escapes " + pair.written +
                                     " are no surrogate pair: the program joins them into one "
                                     "character, " +
                                     joined + ", and sends it as " + sent});
    }
  }

  // The mode a setting change sets system_mode to ("capture", "record"), or "".
  static std::string modeSet(const Json::Value& message) {
    if (!message.isObject()) return "";
    const Json::Value& msgId = memberOf(message, "msg_id");
    const Json::Value& type = memberOf(message, "type");
    const Json::Value& param = memberOf(message, "param");
    if (!isMessageId(msgId) || !msgId.isInt64() || msgId.asInt64() != kSetSettingId ||
        !type.isString() || type.asString() != "system_mode" || !param.isString()) {
      return "";
    }
    const std::string mode = param.asString();
    return mode == "capture" || mode == "record" ? mode : "";
  }

  // The first message of each preset of `mode` that sets system_mode, by preset.
  std::vector<const Json::Value*> modeSetters(const std::string& mode, const std::string& to) {
    std::vector<const Json::Value*> setters;
    const Json::Value& presets = memberOf(memberOf(root, mode), "modes");
    if (!presets.isArray()) return setters;
    for (const Json::Value& preset : presets) {
      const Json::Value* found = nullptr;
      const Json::Value& messages = memberOf(preset, "messages");
      if (messages.isArray()) {
        for (const Json::Value& message : messages) {
          if (!found && modeSet(message) == to) found = &message;
        }
      }
      setters.push_back(found);
    }
    return setters;
  }

 public:
  // A capture preset that sets record and a record preset that sets capture:
  // on a camera that notifies such a change as a switch, each applies the other.
  void checkModePingPong() {
    const std::vector<const Json::Value*> toRecord = modeSetters("capture", "record");
    const std::vector<const Json::Value*> toCapture = modeSetters("record", "capture");
    for (std::size_t i = 0; i < toRecord.size(); ++i) {
      for (std::size_t j = 0; j < toCapture.size(); ++j) {
        if (!toRecord[i] || !toCapture[j]) continue;
        error(*toRecord[i], "preset " + std::to_string(i) +
                                " of \"capture\" sets record and preset " + std::to_string(j) +
                                " of \"record\" sets capture: on a camera that notifies the "
                                "change as a switch, once both are current each applies the "
                                "other, and the camera switches back and forth for ever");
      }
    }
  }

 private:
  void checkSentMessage(const Json::Value& message) {
    const std::string mode = modeSet(message);
    if (!mode.empty()) {
      warning(memberOf(message, "param"),
              "this message sets system_mode to " + quoted(mode) +
                  ": some cameras then send the switch notification as for the mode switch, "
                  "so it acts as a switch to " +
                  mode + " (a click, and the current preset of " + quoted(mode) + " applied)");
    }
    checkMessageId(message);
    checkNumbersSent(message, &message);
    checkEscapesSent(message);
    if (message.isMember("token")) {
      warning(memberOf(message, "token"),
              "message has its own \"token\": it is sent unchanged, with that token "
              "instead of the session's");
    }
  }
};

}  // namespace

std::vector<Finding> checkStructure(const LoadedConfig& loaded) {
  Checker checker(loaded);
  checker.checkRoot();
  if (loaded.root.isObject()) checker.checkModePingPong();
  return checker.findings;
}

}  // namespace tovrin::check
