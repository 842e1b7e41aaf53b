#include "tools/check/Summary.h"

#include <sstream>

#include "presets/PresetEffect.h"
#include "tools/check/ProgramRules.h"
#include "tools/check/ShownText.h"
#include "util/JsonSupport.h"

namespace tovrin::check {

namespace {

std::string counted(unsigned count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// `reached` false for a preset of another mode beyond record's list.
void describePreset(std::ostringstream& out, unsigned index, const PresetEffect& effect,
                    bool reached) {
  out << "  [" << index << "] ";
  if (!reached) {
    out << "(never applied: beyond record's presets)\n";
    return;
  }
  if (!effect.isObject) {
    out << "(not an object: stops the LED patterns, sends nothing)\n";
    return;
  }
  out << (effect.named ? quoted(effect.name) : "(no name)") << "\n";
  bool anyLed = false;
  for (int led = 0; led < kStatusLedCount; ++led) {
    const PlayedLed& played = effect.leds[led];
    // An LED without an entry gets no line, so anyLed stays false only when every LED lacks one.
    if (!played.entry) continue;
    anyLed = true;
    out << "      " << kStatusLeds[led].id << " " << quoted(played.pattern) << " every "
        << played.stepMs << " ms\n";
  }
  if (!anyLed) out << "      no LED patterns\n";
  const unsigned sent = static_cast<unsigned>(effect.messages.size());
  out << "      " << (sent == 0 ? std::string("no messages") : counted(sent, "message", "messages"))
      << "\n";
}

}  // namespace

std::string describePresets(const LoadedConfig& loaded) {
  const Json::Value& root = loaded.root;
  std::ostringstream out;
  if (!root.isObject() || root.empty()) {
    out << "no presets\n";
    return out.str();
  }
  for (const std::string& mode : root.getMemberNames()) {
    // Only an unreported name with a non-object value is ignored here; a reported mode goes on to
    // the lookup below whatever its value is.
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
    // With 5 presets and a result of 3, indexes 3 and 4 are printed as never applied.
    const unsigned reached = presetsEverApplied(root, mode);
    // The indexing below is unchecked: effects needs at least as many elements as the JSON array.
    const std::vector<PresetEffect>& effects = loaded.presets.at(mode);
    for (unsigned i = 0; i < presets.size(); ++i) {
      describePreset(out, i, effects[i], i < reached);
    }
  }
  return out.str();
}

}  // namespace tovrin::check
