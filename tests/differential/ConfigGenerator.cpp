#include "tests/differential/ConfigGenerator.h"

#include <algorithm>
#include <functional>

namespace tovrin {

namespace {

const char* const kLedIds[] = {"bluepower", "redpower", "shutter", "wifi"};

// An index left at -1 does not apply: a mode's part has neither, a preset's has its position in
// `preset`, and an LED entry or message has both.
ConfigPart newPart(ConfigPart::Kind kind, const std::string& mode, int preset = -1,
                   int index = -1) {
  ConfigPart part;
  part.kind = kind;
  part.mode = mode;
  part.preset = preset;
  part.index = index;
  return part;
}

class Generator {
 public:
  // About one seed in twelve picks a gap, the 20th to the 60th, for the stray slash. A text with
  // fewer gaps stays whole, so config.broken is set in gap() once the slash is written.
  explicit Generator(std::uint32_t seed) : random(seed) {
    config.seed = seed;
    breakAt = oneIn(12) ? between(20, 60) : -1;
  }

  GeneratedConfig run() {
    if (oneIn(15)) {
      // The array holds what looks like a capture section, yet no parts or counts are recorded for
      // it. Its two gaps cannot use up a countdown of at least 20.
      config.notAnObject = true;
      gap();
      out() += "[1, {\"capture\": {\"modes\": [{\"name\": \"inside\"}]}}]";
      gap();
      return config;
    }
    root();
    return config;
  }

 private:
  using Emit = std::function<void()>;

  std::string& out() { return config.text; }
  // One engine serves all draws, so an extra draw anywhere changes what follows for the same seed.
  // The standard leaves the distribution's algorithm open, so another library may build a
  // different file.
  bool oneIn(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random) == 0; }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  // Needs at least one choice, since between(0, -1) is not a valid range. Listing a value twice
  // doubles its odds.
  template <typename T>
  T pick(std::initializer_list<T> choices) {
    return *(choices.begin() + between(0, static_cast<int>(choices.size()) - 1));
  }

  // White space, or a comment where white space may stand; now and then, in a
  // file chosen to be broken, a lone "/" the reader refuses.
  void gap() {
    // With breakAt 20, the 20th call brings it to 0 and writes the slash; the next call leaves it
    // at -1, which ends the countdown.
    if (breakAt >= 0 && --breakAt == 0) {
      out() += " / ";
      config.broken = true;
    }
    out() += pick<const char*>({"", "", " ", "\n  ", " /* note */ ", " // note\n", "\r\n",
                                " /* caf\xc3\xa9 */", "\t", " /*\n */ ", "// x\r\n", "/**/"});
  }

  // Escapes quotes and backslashes only, so the text must hold no control characters, which JSON
  // forbids unescaped in strings.
  void string(const std::string& text) {
    out() += '"';
    for (const char c : text) {
      if (c == '"' || c == '\\') out() += '\\';
      out() += c;
    }
    out() += '"';
  }

  // One member, gaps around every token. Returns where its name stands.
  std::size_t member(const std::string& name, const Emit& value) {
    gap();
    // Taken after the gap, so this is the byte offset of the name's opening quote. The gap before
    // value() likewise keeps white space and comments out of a part's range.
    const std::size_t at = out().size();
    string(name);
    gap();
    out() += ':';
    gap();
    value();
    gap();
    return at;
  }

  void object(const std::vector<Emit>& members) {
    out() += '{';
    gap();
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i > 0) out() += ',';
      members[i]();
    }
    gap();
    out() += '}';
  }

  void array(int count, const std::function<void(int)>& element) {
    out() += '[';
    gap();
    for (int i = 0; i < count; ++i) {
      if (i > 0) out() += ',';
      gap();
      element(i);
      gap();
    }
    gap();
    out() += ']';
  }

  void raw(const char* text) { out() += text; }

  // Shuffles `members` and, now and then, puts an earlier copy of one of the
  // named ones before it, which the reader drops.
  void shuffleWithDroppedCopy(std::vector<Emit>& members, const std::vector<std::string>& names,
                              int chanceOneIn) {
    // Shuffling comes first so that the copy stays ahead of the member it duplicates. The copy's
    // offset is noted inside its closure, because it is known only once the text before it is
    // written.
    std::shuffle(members.begin(), members.end(), random);
    if (names.empty() || !oneIn(chanceOneIn)) return;
    const std::string name = names[between(0, static_cast<int>(names.size()) - 1)];
    members.insert(members.begin(), [this, name] {
      config.droppedNames.push_back(member(name, [this] { raw("{\"modes\": 0}"); }));
    });
  }

  void root() {
    std::vector<Emit> members;
    std::vector<std::string> modes;
    for (const char* mode : {"record", "capture"}) {
      if (oneIn(10)) continue;
      modes.push_back(mode);
      members.push_back([this, mode] { member(mode, [this, mode] { modeValue(mode); }); });
    }
    if (oneIn(4)) members.push_back([this] { member("version", [this] { raw("2"); }); });
    if (oneIn(5)) {
      members.push_back([this] { member("timelapse", [this] { modeValue("timelapse"); }); });
    }
    shuffleWithDroppedCopy(members, modes, 6);

    const bool strayBrace = oneIn(8);
    gap();
    out() += '{';
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i > 0) out() += ',';
      members[i]();
    }
    gap();
    out() += '}';
    if (strayBrace) {
      // The brace above closed the file early: this section is never read.
      out() += "\n ";
      // Set before the tail is appended, so it points at the comma that starts the ignored text.
      config.ignoredFrom = static_cast<long>(out().size());
      raw(", \"capture\": {\"modes\": [{\"name\": \"late\"}]}\n}");
      return;
    }
    out() += " \n";
    breakAt = -1;  // a "/" after the value would only be ignored, not refused
    if (oneIn(8)) {
      config.ignoredFrom = static_cast<long>(out().size());
      out() += pick<const char*>({"{\"record\": {}}", "x", "]", "/* never closed", "}"});
    } else {
      gap();
    }
  }

  // A timelapse section matches neither test and leaves both counts alone.
  void count(const std::string& mode, int presets) {
    if (mode == "capture") config.captureCount = presets;
    if (mode == "record") config.recordCount = presets;
  }

  void modeValue(const std::string& mode) {
    ConfigPart part = newPart(ConfigPart::Kind::Mode, mode);
    part.start = out().size();
    // Zero stands unless a real modes array is written below. A section such as 5 or {"modes": {}}
    // therefore counts as having no presets.
    count(mode, 0);
    if (oneIn(10)) {
      part.isObject = false;
      part.isArray = false;
      raw(pick<const char*>({"5", "\"capture\"", "[]", "null", "true"}));
    } else {
      std::vector<Emit> members;
      // Capturing part by reference works because the closure runs inside object() below, while
      // part is alive and before it is copied into config.parts.
      members.push_back([this, mode, &part] {
        member("modes", [this, mode, &part] {
          if (oneIn(10)) {
            part.isArray = false;
            raw(pick<const char*>({"{}", "3", "\"x\""}));
            return;
          }
          const int presets = oneIn(12) ? 0 : between(1, 3);
          count(mode, presets);
          array(presets, [this, mode](int i) { preset(mode, i); });
        });
      });
      if (oneIn(5)) members.push_back([this] { member("colour", [this] { raw("1"); }); });
      shuffleWithDroppedCopy(members, {"modes"}, 10);
      object(members);
    }
    part.end = out().size();
    // Pushed after its contents, so presets and their entries come before the mode that holds them
    // in config.parts.
    config.parts.push_back(part);
  }

  void preset(const std::string& mode, int index) {
    ConfigPart part = newPart(ConfigPart::Kind::Preset, mode, index);
    part.start = out().size();
    if (oneIn(8)) {
      part.isObject = false;
      raw(pick<const char*>({"7", "\"p\"", "[]", "null"}));
    } else {
      std::vector<Emit> members;
      members.push_back([this, mode, index, &part] {
        member("name", [this, mode, index, &part] {
          if (oneIn(6)) {
            // An unquoted number as the name, logged by its digits: preset 1 of record gives 1012,
            // preset 2 of capture 1021.
            part.loggedName = std::to_string(1000 + 10 * index + (mode == "capture" ? 1 : 2));
            raw(part.loggedName.c_str());
          } else {
            part.loggedName = mode + " " + std::to_string(index) + (oneIn(3) ? " caf\xc3\xa9" : "");
            string(part.loggedName);
          }
        });
      });
      // Must list only members that are queued; a copy of an absent one would have no later twin
      // to replace it and would be read.
      std::vector<std::string> present = {"name"};
      if (!oneIn(5)) {
        present.push_back("leds");
        members.push_back(
            [this, mode, index] { member("leds", [this, mode, index] { leds(mode, index); }); });
      }
      if (!oneIn(5)) {
        present.push_back("messages");
        members.push_back([this, mode, index] {
          member("messages", [this, mode, index] { messages(mode, index); });
        });
      }
      if (oneIn(6)) members.push_back([this] { member("colour", [this] { string("red"); }); });
      shuffleWithDroppedCopy(members, present, 6);
      object(members);
    }
    part.end = out().size();
    config.parts.push_back(part);
  }

  void leds(const std::string& mode, int preset) {
    ConfigPart part = newPart(ConfigPart::Kind::Leds, mode, preset);
    part.start = out().size();
    if (oneIn(10)) {
      part.isArray = false;
      raw(pick<const char*>({"{}", "3", "\"wifi\""}));
    } else {
      // Shared by the entries of one preset, so an id taken by one is gone for the next. The next
      // preset starts again with all four.
      std::vector<std::string> unused(std::begin(kLedIds), std::end(kLedIds));
      std::shuffle(unused.begin(), unused.end(), random);
      array(between(0, 4), [&](int i) { ledEntry(mode, preset, i, unused); });
    }
    part.end = out().size();
    config.parts.push_back(part);
  }

  // Each known LED is named at most once in a preset, so that an LED that blinks
  // shows which entry the program played.
  void ledEntry(const std::string& mode, int preset, int index, std::vector<std::string>& unused) {
    ConfigPart part = newPart(ConfigPart::Kind::LedEntry, mode, preset, index);
    part.start = out().size();
    if (oneIn(8)) {
      part.isObject = false;
      raw(pick<const char*>({"7", "\"wifi\"", "[]", "null"}));
    } else {
      std::string id;
      if (!unused.empty() && !oneIn(3)) {
        // Set for known ids only, and it stays set even if add() then leaves the id member out.
        part.ledId = unused.back();
        unused.pop_back();
        id = "\"" + part.ledId + "\"";
      } else {
        id = pick<const char*>(
            {"\"WiFi\"", "\"wifi \"", "\"\"", "3", "\"wif\xc3\xad\"", "\"blue\"", "null"});
      }
      // Every good pattern has both a '1' and a '0' step, so a played one blinks.
      const std::string pattern = oneIn(6) ? pick<const char*>({"5", "[\"1\"]", "null"})
                                           : pick<const char*>({"\"10\"", "\"01\"",
                                                                "\"1\xc3\xa9"
                                                                "0\"",
                                                                "\"1-0\"", "\"110\""});
      // The good spellings all equal 20; the bad ones are zero, negative, a string, a fraction and
      // a boolean.
      const std::string interval = oneIn(6)
                                       ? pick<const char*>({"0", "-5", "\"20\"", "20.5", "true"})
                                       : pick<const char*>({"20", "20.0", "2e1"});
      std::vector<Emit> members;
      std::vector<std::string> present;
      const auto add = [&](const char* name, const std::string& value) {
        if (oneIn(10)) return;  // missing
        present.push_back(name);
        members.push_back(
            [this, name, value] { member(name, [this, value] { raw(value.c_str()); }); });
      };
      add("id", id);
      add("pattern", pattern);
      add("interval", interval);
      if (oneIn(8)) members.push_back([this] { member("colour", [this] { raw("1"); }); });
      shuffleWithDroppedCopy(members, present, 8);
      object(members);
    }
    part.end = out().size();
    config.parts.push_back(part);
  }

  void messages(const std::string& mode, int preset) {
    ConfigPart part = newPart(ConfigPart::Kind::Messages, mode, preset);
    part.start = out().size();
    if (oneIn(10)) {
      part.isArray = false;
      raw(pick<const char*>({"{}", "3", "\"x\""}));
    } else {
      array(between(0, 3), [&](int i) { message(mode, preset, i); });
    }
    part.end = out().size();
    config.parts.push_back(part);
  }

  void message(const std::string& mode, int preset, int index) {
    ConfigPart part = newPart(ConfigPart::Kind::Message, mode, preset, index);
    part.start = out().size();
    if (oneIn(8)) {
      part.isObject = false;
      raw(pick<const char*>({"3", "\"x\"", "[]", "null"}));
    } else {
      // The counter runs on through the whole file: with seed 7 the first message object gets
      // probe_7_1 and the next probe_7_2, whichever preset holds them. Entries that are not
      // objects use up no number.
      part.probe = "probe_" + std::to_string(config.seed) + "_" + std::to_string(++probes);
      std::vector<Emit> members;
      const std::string probe = part.probe;
      members.push_back([this, probe] { member("type", [this, probe] { string(probe); }); });
      if (!oneIn(8)) {
        const std::string msgId = pick<const char*>({"2", "2", "2.0", "\"2\"", "true"});
        members.push_back(
            [this, msgId] { member("msg_id", [this, msgId] { raw(msgId.c_str()); }); });
      }
      std::vector<std::string> present = {"type"};
      if (oneIn(3)) {
        present.push_back("param");
        // The slashes are inside a string, so they are text and do not start a comment.
        members.push_back([this] { member("param", [this] { string("caf\xc3\xa9 // 1"); }); });
      }
      if (oneIn(8)) members.push_back([this] { member("token", [this] { raw("9"); }); });
      shuffleWithDroppedCopy(members, present, 8);
      object(members);
    }
    part.end = out().size();
    config.parts.push_back(part);
  }

  std::mt19937 random;
  GeneratedConfig config;
  // Gaps left until the stray slash; negative means none is due.
  int breakAt;
  int probes = 0;
};

}  // namespace

GeneratedConfig generateConfig(std::uint32_t seed) { return Generator(seed).run(); }

}  // namespace tovrin
