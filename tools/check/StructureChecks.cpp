#include "tools/check/StructureChecks.h"

#include <string>

#include "presets/PresetEffect.h"
#include "tools/check/MessageChecks.h"
#include "tools/check/ProgramRules.h"
#include "tools/check/ShownText.h"
#include "util/JsonSupport.h"

namespace tovrin::check {

namespace {

// Serves only to suggest a spelling. Whether a mode counts as reported is decided by
// isReportedModeName, so the two must name the same modes.
const std::vector<const char*> kReportedModes = {"capture", "record"};

// ", did you mean X?" for a name close to one of `known`, else "".
std::string didYouMean(const std::string& name, const std::vector<const char*>& known) {
  const char* closest = closestName(name, known);
  return closest ? "; did you mean " + quoted(closest) + "?" : "";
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
    // jsoncpp hands out member names in sorted order, so modes are checked by name and not by
    // their place in the file.
    for (const std::string& mode : root.getMemberNames()) {
      checkMode(mode, memberOf(root, mode));
    }
    for (const LeftOut& part : loaded.leftOut) {
      // Only the limit for the whole file is reported here. A message too deep for its own limit
      // comes up in checkPreset, which takes the offset from this same list through leftOutAt.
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

  void error(const Json::Value& at, const std::string& message) {
    findings.push_back(findingAt(at, Severity::kError, message));
  }

  void warning(const Json::Value& at, const std::string& message) {
    findings.push_back(findingAt(at, Severity::kWarning, message));
  }

  // `read` serves only the spelling hint and `what` only the sentence: a member "mode" in a mode's
  // section is reported as ignored, with "modes" suggested.
  void warnIgnored(const Json::Value& at, const std::string& member,
                   const std::vector<const char*>& read, const std::string& what) {
    warning(at, quoted(member) + " is ignored: the program reads only " + what +
                    didYouMean(member, read));
  }

  void checkMode(const std::string& mode, const Json::Value& entry) {
    // A value that is no object under an unknown name gets this one warning and nothing more.
    // Under "capture" or "record" it falls through to the error below, since those names do stand
    // for a mode.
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
    // An empty list needs no return: the loop below runs zero times, and checkReach starts at 1 or
    // higher.
    if (presets.empty()) {
      warning(presets, "\"modes\" is empty: no presets for " + quoted(mode));
    }
    // Relies on the loader having decoded this mode into one effect per preset, in the same order:
    // at() throws for a mode it does not hold, and effects[i] is read without a bounds check.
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
    // The count of presets in reach is also the index of the first one out of reach. With 2
    // presets in record and 4 here, presets 2 and 3 are warned of and the message says "2 (0 to
    // 1)". With none in record the loop starts at 1, and the message leaves out the range, whose
    // upper end would be the unsigned 0 - 1.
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
    for (std::size_t i = 0; i < parts.size(); ++i) i = explainPassedOver(label, parts, i);
    const Json::Value& name = memberOf(preset, "name");
    if (effect.named && !name.isString()) {
      warning(name, "\"name\" is not a string: the log shows it as " + quoted(effect.name));
    }
    for (const PlayedLed& played : effect.leds) {
      if (played.entry) checkPlayedEntry(*played.entry);
    }
    for (const SentMessage& sent : effect.messages) checkSentMessage(text, *sent.message, findings);
  }

  // Says why the program passes over parts[i], and the index of the last part the
  // finding covers: the members missing from one LED entry make one finding.
  std::size_t explainPassedOver(const std::string& label, const std::vector<PassedOver>& parts,
                                std::size_t i) {
    const PassedOver& part = parts[i];
    const Json::Value& at = *part.value;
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
        for (; i + 1 < parts.size() && parts[i + 1].sameEntryAsBefore &&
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
        warning(*part.replacedBy, "second entry for " + quoted(memberOf(at, "id").asString()) +
                                      " in this preset: this one replaces the earlier one");
        break;
      case PassedOverWhy::kMessagesNotAnArray:
        error(at, "\"messages\" must be an array: no messages are sent");
        break;
      case PassedOverWhy::kMessageNotAnObject:
        error(at, "message not sent: it must be an object");
        break;
      case PassedOverWhy::kMessageTooDeep:
        findings.push_back(
            Finding{leftOutAt(at), Severity::kError,
                    "message not sent: it nests deeper than " + std::to_string(kMessageDepthLimit) +
                        " levels here, more than any camera command; the program leaves it out"});
        break;
      case PassedOverWhy::kMessageNotUtf8:
        reportNotUtf8(text, at, findings);
        break;
    }
    return i;
  }

  // An entry the program gives its LED, if only until a later one replaces it.
  void checkPlayedEntry(const Json::Value& entry) {
    // Both values must convert: asString() throws for an array or object, and asInt() for a number
    // outside int's range. So only entries whose members the decoder accepted may be passed in.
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

  // Gives at most one warning. A byte beyond ASCII takes precedence, and the listing of steps that
  // comes with it shows the other odd steps as well.
  void checkPattern(const Json::Value& pattern) {
    const std::string steps = pattern.asString();
    if (steps.empty()) {
      warning(pattern, "empty pattern: the LED stays at its last level");
      return;
    }
    std::string odd;
    bool beyondAscii = false;
    // Collects the distinct odd steps in order of appearance: "1x0yx" gives "xy". The cast matters
    // where char is signed, as a byte such as 0xC3 would otherwise be negative and the comparison
    // with 0x80 would miss it.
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
      // Compares addresses, not contents: two messages with equal contents are still different
      // nodes, and each needs its own offset.
      if (part.value == &value) return part.offset;
    }
    return value.getOffsetStart();
  }
};

}  // namespace

std::vector<Finding> checkStructure(const LoadedConfig& loaded) {
  Checker checker(loaded);
  checker.checkRoot();
  if (loaded.root.isObject()) checkModePingPong(loaded.text, loaded.root, checker.findings);
  return checker.findings;
}

}  // namespace tovrin::check
