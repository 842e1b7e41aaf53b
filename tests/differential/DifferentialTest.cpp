// The checker against the program itself: for each generated tovrin.json, the
// preview build plays every preset of record and capture under the simulator,
// and every part the program skipped or logged must have an error, while no
// error may name a part the program used. Seeded: a failure names its seed, and
// TOVRIN_DIFFERENTIAL_SEED=N replays the run; TOVRIN_DIFFERENTIAL_CONFIGS sets
// how many files each shard tries.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/differential/ConfigGenerator.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"
#include "tests/support/TempFolder.h"
#include "tools/check/CheckConfig.h"
#include "tools/check/Finding.h"
#include "tools/check/LineMap.h"

namespace tovrin {

namespace {

// CTest runs the shards side by side, each in a private world of its own; about
// 1.5 s a file keeps the whole near 35 s of test time, some 5 s on eight cores.
constexpr int kShards = 8;
constexpr int kDefaultConfigsPerShard = 3;
constexpr std::uint32_t kDefaultSeed = 20261222;
// LED writes this soon after a preset was applied may still be the last ones
// of the preset before, as the log and the pins reach the simulator apart.
constexpr int kLedSettleMs = 15;
// The token a generated message may carry of its own (ConfigGenerator.cpp).
constexpr const char* kOwnToken = "9";

int environmentNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? static_cast<int>(std::strtol(text, nullptr, 10))
                       : static_cast<int>(fallback);
}

// Record's presets through the first reply and double switches, then capture's
// through a single switch and double switches, each played for some 300 ms.
std::string scriptFor(const GeneratedConfig& config) {
  std::string script = "wait 300\n";
  for (int i = 1; i < config.recordCount; ++i) script += "double 60\nwait 300\n";
  script += "switch capture\nwait 850\n";
  for (int i = 1; i < config.captureCount; ++i) script += "double 60\nwait 300\n";
  return script + "close\n";
}

// One preset as the program applied it, and what it did until the next one.
struct Application {
  std::string mode;
  int preset;
  int startMs;
  std::vector<std::string> sent;         // the program's "SENDING MESSAGE: " lines
  std::map<std::string, int> ledWrites;  // per LED, after kLedSettleMs
};

struct Observed {
  bool loaded = false;
  std::vector<Application> applications;
  std::vector<std::string> received;
};

const ConfigPart* presetPart(const GeneratedConfig& config, const std::string& mode,
                             const std::string& loggedName) {
  for (const ConfigPart& part : config.parts) {
    if (part.kind == ConfigPart::Kind::Preset && part.mode == mode && part.isObject &&
        part.loggedName == loggedName) {
      return &part;
    }
  }
  return nullptr;
}

// Splits a line "<prefix><capture|record><rest>" into its mode and the rest;
// false for any other line.
bool splitAtMode(const std::string& line, const std::string& prefix, std::string& mode,
                 std::string& rest) {
  if (line.compare(0, prefix.size(), prefix) != 0) return false;
  for (const char* name : {"capture", "record"}) {
    const std::string candidate = name;
    if (line.compare(prefix.size(), candidate.size(), candidate) == 0) {
      mode = candidate;
      rest = line.substr(prefix.size() + candidate.size());
      return true;
    }
  }
  return false;
}

// "Switching MODE to: NAME", the line the program logs for a preset it applies.
bool parseSwitching(const std::string& line, std::string& mode, std::string& name) {
  const std::string to = " to: ";
  std::string rest;
  if (!splitAtMode(line, "Switching ", mode, rest) || rest.compare(0, to.size(), to) != 0) {
    return false;
  }
  name = rest.substr(to.size());
  return true;
}

// "Preset N of MODE is not an object", the line for a preset it cannot apply.
bool parseNotAnObject(const std::string& line, std::string& mode, int& index) {
  const std::string prefix = "Preset ";
  if (line.compare(0, prefix.size(), prefix) != 0) return false;
  std::size_t end = prefix.size();
  while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
  const std::size_t digits = end - prefix.size();
  std::string rest;
  if (digits == 0 || digits > 9 || !splitAtMode(line, line.substr(0, end) + " of ", mode, rest) ||
      rest != " is not an object") {
    return false;
  }
  index = std::stoi(line.substr(prefix.size(), digits));
  return true;
}

Observed observe(const GeneratedConfig& config, const std::vector<TimelineEntry>& timeline) {
  Observed seen;
  bool first = true;
  for (const TimelineEntry& entry : timeline) {
    if (entry.kind == "recv") seen.received.push_back(entry.text);
    if (entry.kind == "led" && !seen.applications.empty()) {
      Application& current = seen.applications.back();
      if (entry.ms > current.startMs + kLedSettleMs) {
        ++current.ledWrites[entry.text.substr(0, entry.text.find(' '))];
      }
    }
    if (entry.kind != "log") continue;
    if (first) seen.loaded = entry.text == "SUCCESS";
    first = false;
    std::string mode, name;
    int index = 0;
    if (parseSwitching(entry.text, mode, name)) {
      const ConfigPart* preset = presetPart(config, mode, name);
      seen.applications.push_back({mode, preset ? preset->preset : -1, entry.ms, {}, {}});
    } else if (parseNotAnObject(entry.text, mode, index)) {
      seen.applications.push_back({mode, index, entry.ms, {}, {}});
    } else if (entry.text.rfind("SENDING MESSAGE: ", 0) == 0 && !seen.applications.empty()) {
      seen.applications.back().sent.push_back(entry.text);
    }
  }
  return seen;
}

// Judges one file: the checker's findings against what the program was seen to
// do. It keeps references: all three must outlive it.
class Judge {
 public:
  Judge(const GeneratedConfig& config, const check::CheckedConfig& checked, const Observed& seen)
      : config(config), checked(checked), seen(seen) {}

  std::vector<std::string> problems;

  void run() {
    if (seen.loaded != checked.parsed) {
      problem(std::string("the program ") + (seen.loaded ? "loaded" : "refused") +
              " the file, the checker " + (checked.parsed ? "parsed" : "refused") + " it");
    }
    if (!seen.loaded) {
      if (!check::hasErrors(checked.findings))
        problem("the program refused the file and no error says so");
      if (!config.broken) problem("the program refused a file generated to load");
      return;
    }
    if (config.broken) problem("the program loaded a file with a lone '/' in it");
    if (config.notAnObject && !check::hasErrors(checked.findings)) {
      problem("the top level is not an object and no error says so");
    }
    if (config.ignoredFrom >= 0 && !findingAt(config.ignoredFrom, true)) {
      problem("no error at the first byte the program ignores, offset " +
              std::to_string(config.ignoredFrom));
    }
    for (const std::size_t dropped : config.droppedNames) {
      if (!findingAt(static_cast<long>(dropped), false)) {
        problem("no finding at the member the program drops for a later one, offset " +
                std::to_string(dropped));
      }
    }
    checkApplications();
    for (const ConfigPart& part : config.parts) {
      if (skipped(part) && !errorWithin(part))
        problem("skipped without an error: " + describe(part));
    }
    for (const check::Finding& finding : checked.findings) {
      if (finding.severity != check::Severity::kError) continue;
      const ConfigPart* part = innermostPartAt(finding.offset);
      if (part && used(*part)) {
        problem("an error names a part the program used (" + describe(*part) +
                "): " + finding.message);
      }
    }
    for (const std::string& text : seen.received) {
      Json::Reader strict(Json::Features::strictMode());
      Json::Value value;
      if (!strict.parse(text.data(), text.data() + text.size(), value) || !value.isObject()) {
        problem("the camera received a message that is not plain JSON: " + text);
      }
    }
  }

 private:
  void problem(const std::string& text) { problems.push_back(text); }

  void checkApplications() {
    std::vector<std::pair<std::string, int>> expected, applied;
    for (int i = 0; i < config.recordCount; ++i) expected.push_back({"record", i});
    for (int i = 0; i < config.captureCount; ++i) expected.push_back({"capture", i});
    for (const Application& a : seen.applications) applied.push_back({a.mode, a.preset});
    if (expected != applied) {
      std::string text = "presets applied:";
      for (const auto& [mode, index] : applied)
        text += " " + mode + "[" + std::to_string(index) + "]";
      problem(text + "; the script steps through " + std::to_string(config.recordCount) +
              " of record and " + std::to_string(config.captureCount) + " of capture");
    }
  }

  const Application* application(const ConfigPart& part) const {
    for (const Application& a : seen.applications) {
      if (a.mode == part.mode && a.preset == part.preset) return &a;
    }
    return nullptr;
  }

  const ConfigPart* presetOf(const ConfigPart& part) const {
    for (const ConfigPart& p : config.parts) {
      if (p.kind == ConfigPart::Kind::Preset && p.mode == part.mode && p.preset == part.preset) {
        return &p;
      }
    }
    return nullptr;
  }

  bool presetApplied(const ConfigPart& part) const {
    const ConfigPart* preset = presetOf(part);
    return application(part) && preset && preset->isObject;
  }

  bool anyUsedChild(const ConfigPart& parent, ConfigPart::Kind kind) const {
    for (const ConfigPart& p : config.parts) {
      if (p.kind == kind && p.mode == parent.mode && p.preset == parent.preset && used(p))
        return true;
    }
    return false;
  }

  bool used(const ConfigPart& part) const {
    switch (part.kind) {
      case ConfigPart::Kind::Mode:
        for (const Application& a : seen.applications) {
          if (a.mode == part.mode) return true;
        }
        return false;
      case ConfigPart::Kind::Preset:
        return presetApplied(part);
      case ConfigPart::Kind::Leds:
        return anyUsedChild(part, ConfigPart::Kind::LedEntry);
      case ConfigPart::Kind::Messages:
        return anyUsedChild(part, ConfigPart::Kind::Message);
      case ConfigPart::Kind::LedEntry: {
        if (!presetApplied(part) || part.ledId.empty()) return false;
        const auto writes = application(part)->ledWrites.find(part.ledId);
        return writes != application(part)->ledWrites.end() && writes->second >= 2;
      }
      case ConfigPart::Kind::Message:
        if (!presetApplied(part) || part.probe.empty()) return false;
        for (const std::string& line : application(part)->sent) {
          if (line.find("\"" + part.probe + "\"") != std::string::npos) return true;
        }
        return false;
    }
    return false;
  }

  // Parts the program was seen to drop, or dropped where it was seen to look.
  bool skipped(const ConfigPart& part) const {
    switch (part.kind) {
      case ConfigPart::Kind::Mode:
        return (part.mode == "capture" || part.mode == "record") && !used(part) &&
               (!part.isObject || !part.isArray);
      case ConfigPart::Kind::Preset:
        return application(part) && !part.isObject;
      case ConfigPart::Kind::Leds:
      case ConfigPart::Kind::Messages:
        return presetApplied(part) && !part.isArray;
      case ConfigPart::Kind::LedEntry:
      case ConfigPart::Kind::Message:
        return presetApplied(part) && !used(part);
    }
    return false;
  }

  bool errorWithin(const ConfigPart& part) const {
    for (const check::Finding& f : checked.findings) {
      if (f.severity == check::Severity::kError &&
          f.offset >= static_cast<std::ptrdiff_t>(part.start) &&
          f.offset < static_cast<std::ptrdiff_t>(part.end)) {
        return true;
      }
    }
    return false;
  }

  bool findingAt(long offset, bool errorOnly) const {
    for (const check::Finding& f : checked.findings) {
      if (f.offset == offset && (!errorOnly || f.severity == check::Severity::kError)) return true;
    }
    return false;
  }

  const ConfigPart* innermostPartAt(std::ptrdiff_t offset) const {
    const ConfigPart* best = nullptr;
    for (const ConfigPart& p : config.parts) {
      if (offset < static_cast<std::ptrdiff_t>(p.start) ||
          offset >= static_cast<std::ptrdiff_t>(p.end)) {
        continue;
      }
      if (!best || p.end - p.start < best->end - best->start) best = &p;
    }
    return best;
  }

  static std::string describe(const ConfigPart& part) {
    static const char* const kinds[] = {"mode",      "preset",   "leds",
                                        "LED entry", "messages", "message"};
    std::string text = std::string(kinds[static_cast<int>(part.kind)]) + " of " + part.mode;
    if (part.preset >= 0) text += ", preset " + std::to_string(part.preset);
    if (part.index >= 0) text += ", entry " + std::to_string(part.index);
    return text + ", offset " + std::to_string(part.start);
  }

  const GeneratedConfig& config;
  const check::CheckedConfig& checked;
  const Observed& seen;
};

class CheckerAgreesWithTheProgram : public testing::TestWithParam<int> {};

TEST_P(CheckerAgreesWithTheProgram, OnGeneratedFiles) {
  REQUIRE_PRIVATE_WORLD();
  if (underEmulation()) GTEST_SKIP() << "tovrin-preview is a host build";
  const std::uint32_t base =
      static_cast<std::uint32_t>(environmentNumber("TOVRIN_DIFFERENTIAL_SEED", kDefaultSeed));
  const int count = environmentNumber("TOVRIN_DIFFERENTIAL_CONFIGS", kDefaultConfigsPerShard);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t seed = base + static_cast<std::uint32_t>(GetParam() * 1000 + i);
    const GeneratedConfig config = generateConfig(seed);
    const check::CheckedConfig checked = check::checkConfigText(config.text);

    ProgramRun run;
    // The session's token is the one a generated message may carry of its own,
    // so the camera takes that message as the program's and the session goes on.
    ASSERT_TRUE(ProgramStart()
                    .copyOf(previewExe(), "tovrin-preview")
                    .runner({})
                    .config(config.text)
                    .simulator(scriptFor(config), {"--mode", "record", "--token", kOwnToken})
                    .startedBySimulator()
                    .in(run));
    Process& sim = run.sim;
    ASSERT_TRUE(sim.waitForExit(scaledMs(20000))) << sim.output();

    const Observed seen = observe(config, parseTimeline(sim.lines()));
    Judge judge(config, checked, seen);
    judge.run();
    if (judge.problems.empty()) continue;
    std::string report;
    for (const std::string& p : judge.problems) report += "  " + p + "\n";
    const check::LineMap lines(config.text);
    std::string findings;
    for (const check::Finding& f : checked.findings)
      findings += check::formatFinding("tovrin.json", lines, f) + "\n";
    ADD_FAILURE() << "seed " << seed
                  << " (replay: TOVRIN_DIFFERENTIAL_SEED=" << (seed - GetParam() * 1000 - i)
                  << "), file " << i << " of shard " << GetParam() << ":\n"
                  << report << "--- tovrin.json:\n"
                  << config.text << "\n--- checker:\n"
                  << findings << "--- simulator:\n"
                  << sim.output();
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, CheckerAgreesWithTheProgram, testing::Range(0, kShards));

}  // namespace

}  // namespace tovrin
