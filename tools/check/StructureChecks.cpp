#include "tools/check/StructureChecks.h"

#include <set>
#include <string>

#include "tools/check/ProgramRules.h"
#include "tools/check/Quote.h"
#include "util/JsonSupport.h"

namespace {

class Checker {
 public:
  std::vector<Finding> findings;

  void checkRoot(const Json::Value& root) {
    if (!root.isObject()) {
      error(root, "the top level must be an object with one member per camera mode: no presets");
      return;
    }
    for (const std::string& mode : root.getMemberNames()) {
      checkMode(mode, memberOf(root, mode));
    }
  }

 private:
  void error(const Json::Value& at, const std::string& message) {
    findings.push_back(Finding{at.getOffsetStart(), Severity::kError, message});
  }

  void warning(const Json::Value& at, const std::string& message) {
    findings.push_back(Finding{at.getOffsetStart(), Severity::kWarning, message});
  }

  void warnIgnoredMembers(const Json::Value& object, const std::set<std::string>& read,
                          const std::string& what) {
    for (const std::string& member : object.getMemberNames()) {
      if (read.count(member) == 0) {
        warning(memberOf(object, member),
                quoted(member) + " is ignored: the program reads only " + what);
      }
    }
  }

  void checkMode(const std::string& mode, const Json::Value& entry) {
    if (!entry.isObject() && !isReportedModeName(mode)) {
      // Such as "version": 2. The program never looks at it.
      warning(entry, quoted(mode) +
                         " is not a camera mode's section (not an object): the "
                         "program ignores it");
      return;
    }
    if (!isReportedModeName(mode)) {
      warning(entry, "mode " + quoted(mode) +
                         " is used only if the camera reports it as its system mode; "
                         "the camera reports \"capture\" and \"record\"");
    }
    if (!entry.isObject()) {
      error(entry, "mode " + quoted(mode) + " must be an object with \"modes\": no presets");
      return;
    }
    warnIgnoredMembers(entry, {"modes"}, "\"modes\" in a mode");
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
    for (unsigned i = 0; i < presets.size(); ++i) {
      checkPreset(mode, i, presets[i]);
    }
  }

  void checkPreset(const std::string& mode, unsigned index, const Json::Value& preset) {
    const std::string label = "preset " + std::to_string(index) + " of " + quoted(mode);
    if (!preset.isObject()) {
      error(preset, label +
                        " must be an object: selecting it stops the LED patterns and "
                        "sends nothing");
      return;
    }
    warnIgnoredMembers(preset, {"name", "leds", "messages"},
                       "\"name\", \"leds\" and \"messages\" in a preset");
    checkName(label, preset);
    if (preset.isMember("leds")) checkLeds(memberOf(preset, "leds"));
    if (preset.isMember("messages")) checkMessages(memberOf(preset, "messages"));
  }

  void checkName(const std::string& label, const Json::Value& preset) {
    if (!preset.isMember("name")) {
      warning(preset, label + " has no \"name\": the log shows no name when it is selected");
      return;
    }
    const Json::Value& name = memberOf(preset, "name");
    if (name.isString()) return;
    std::string shown;
    if (readString(name, shown)) {
      warning(name, "\"name\" is not a string: the log shows it as " + quoted(shown));
    } else {
      warning(name, "\"name\" is not a string: the log shows no name");
    }
  }

  void checkLeds(const Json::Value& leds) {
    if (!leds.isArray()) {
      error(leds, "\"leds\" must be an array: no LED patterns are applied");
      return;
    }
    bool played[kStatusLedCount] = {false, false, false, false};
    for (unsigned i = 0; i < leds.size(); ++i) {
      const Json::Value& entry = leds[i];
      if (!checkLedEntry(entry)) continue;
      const int led = statusLedIndexOf(memberOf(entry, "id"));
      if (played[led]) {
        warning(entry, "second entry for " + quoted(kStatusLeds[led].id) +
                           " in this preset: this one replaces the earlier one");
      }
      played[led] = true;
    }
  }

  // Reports what is wrong with one LED entry; true when the program plays it.
  bool checkLedEntry(const Json::Value& entry) {
    if (!entry.isObject()) {
      error(entry,
            "LED entry skipped: it must be an object with \"id\", \"pattern\" and "
            "\"interval\"");
      return false;
    }
    warnIgnoredMembers(entry, {"id", "pattern", "interval"},
                       "\"id\", \"pattern\" and \"interval\" in an LED entry");

    std::string missing;
    for (const char* member : {"id", "pattern", "interval"}) {
      if (entry.isMember(member)) continue;
      missing += (missing.empty() ? "" : ", ") + quoted(member);
    }
    if (!missing.empty()) {
      error(entry, "LED entry skipped: missing " + missing);
      return false;
    }

    const Json::Value& id = memberOf(entry, "id");
    const Json::Value& pattern = memberOf(entry, "pattern");
    const Json::Value& interval = memberOf(entry, "interval");
    bool played = true;
    if (statusLedIndexOf(id) < 0) {
      const char* closest = closestLedId(id);
      error(id, "LED entry skipped: unknown LED " + describeValue(id) +
                    (closest ? "; did you mean " + quoted(closest) + "?"
                             : "; the LEDs are " + knownLedIds()));
      played = false;
    }
    if (!pattern.isString()) {
      error(pattern, "LED entry skipped: \"pattern\" must be a string");
      played = false;
    }
    if (!isStepLength(interval)) {
      error(interval,
            "LED entry skipped: \"interval\" must be a whole number of milliseconds "
            "from 1 to 2147483647");
      played = false;
    }
    if (played) checkPattern(pattern);
    return played;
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

  void checkMessages(const Json::Value& messages) {
    if (!messages.isArray()) {
      error(messages, "\"messages\" must be an array: no messages are sent");
      return;
    }
    for (unsigned i = 0; i < messages.size(); ++i) {
      const Json::Value& message = messages[i];
      if (!message.isObject()) {
        error(message, "message not sent: it must be an object");
        continue;
      }
      // The program sends every object as it stands, so none of these is skipped.
      const Json::Value& msgId = memberOf(message, "msg_id");
      if (isWholeNumberWrittenAsReal(msgId)) {
        warning(msgId, "\"msg_id\" " + describeValue(msgId) +
                           " is not written as an integer: it is sent as written, and a camera "
                           "may not take it for " +
                           std::to_string(msgId.asLargestInt()));
      } else if (!isMessageId(msgId)) {
        const Json::Value& at = message.isMember("msg_id") ? msgId : message;
        warning(at,
                "message has no integer \"msg_id\": it is sent as it is and the camera "
                "cannot act on it");
      }
      if (message.isMember("token")) {
        warning(memberOf(message, "token"),
                "message has its own \"token\": it is sent unchanged, with that token "
                "instead of the session's");
      }
    }
  }
};

}  // namespace

std::vector<Finding> checkStructure(const Json::Value& root) {
  Checker checker;
  checker.checkRoot(root);
  return checker.findings;
}
