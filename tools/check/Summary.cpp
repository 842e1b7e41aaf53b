#include "tools/check/Summary.h"

#include <algorithm>
#include <sstream>

#include "tools/check/ProgramRules.h"
#include "tools/check/Quote.h"
#include "util/JsonSupport.h"

namespace {

std::string counted(unsigned count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// `reached` false for a preset of another mode beyond record's list.
void describePreset(std::ostringstream& out, unsigned index, const Json::Value& preset,
                    bool reached) {
  out << "  [" << index << "] ";
  if (!reached) {
    out << "(never applied: beyond record's presets)\n";
    return;
  }
  if (!preset.isObject()) {
    out << "(not an object: stops the LED patterns, sends nothing)\n";
    return;
  }
  std::string name;
  out << (presetDisplayName(preset, name) ? quoted(name) : "(no name)") << "\n";

  // A later entry for the same LED replaces an earlier one.
  const Json::Value* played[kStatusLedCount] = {nullptr, nullptr, nullptr, nullptr};
  const Json::Value& leds = memberOf(preset, "leds");
  for (unsigned i = 0; leds.isArray() && i < leds.size(); ++i) {
    if (isPlayedLedEntry(leds[i])) played[statusLedIndexOf(memberOf(leds[i], "id"))] = &leds[i];
  }
  bool anyLed = false;
  for (int led = 0; led < kStatusLedCount; ++led) {
    if (!played[led]) continue;
    anyLed = true;
    out << "      " << kStatusLeds[led].id << " "
        << quoted(memberOf(*played[led], "pattern").asString()) << " every "
        << memberOf(*played[led], "interval").asInt() << " ms\n";
  }
  if (!anyLed) out << "      no LED patterns\n";

  unsigned sent = 0;
  const Json::Value& messages = memberOf(preset, "messages");
  for (unsigned i = 0; messages.isArray() && i < messages.size(); ++i) {
    const Json::Value& message = messages[i];
    if (message.isObject() && !messageNestsTooDeep(message) && holdsOnlyUtf8(message)) ++sent;
  }
  out << "      " << (sent == 0 ? std::string("no messages") : counted(sent, "message", "messages"))
      << "\n";
}

}  // namespace

std::string describePresets(const Json::Value& root) {
  std::ostringstream out;
  if (!root.isObject() || root.empty()) {
    out << "no presets\n";
    return out.str();
  }
  for (const std::string& mode : root.getMemberNames()) {
    if (!isReportedModeName(mode) && !memberOf(root, mode).isObject()) {
      out << quoted(mode) << ": not a mode's section, ignored\n";
      continue;
    }
    const Json::Value& presets = memberOf(memberOf(root, mode), "modes");
    if (!presets.isArray() || presets.empty()) {
      out << quoted(mode) << ": no presets\n";
      continue;
    }
    out << quoted(mode) << ": " << counted(presets.size(), "preset", "presets");
    if (isReportedModeName(mode)) {
      out << ", in the order a double switch steps through them\n";
    } else {
      // A mode switch always reports capture or record, so only the camera's
      // system-mode reply selects this section.
      out << ", applied only when the camera reports " << quoted(mode)
          << " as its system mode, at record's current index; a double switch never steps "
             "through them\n";
    }
    // Another mode's section shares record's index, which stays within record's list.
    const Json::Value& record = memberOf(memberOf(root, "record"), "modes");
    const unsigned reached = isReportedModeName(mode)
                                 ? presets.size()
                                 : std::max(1u, record.isArray() ? record.size() : 0u);
    for (unsigned i = 0; i < presets.size(); ++i) {
      describePreset(out, i, presets[i], i < reached);
    }
  }
  return out.str();
}
