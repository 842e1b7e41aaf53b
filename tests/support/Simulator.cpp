#include "tests/support/Simulator.h"

#include <cctype>

#include "tests/support/Files.h"
#include "tests/support/ProgramUnderTest.h"

namespace tovrin {

namespace {

constexpr const char* kListeningLine = "listening on 127.0.0.1:7878";

// Splits at the first two spaces only, so the text keeps its own: "T+12 recv a b" gives ms 12,
// kind "recv" and text "a b". A refused line may leave `entry` partly filled, so use it only on
// true.
bool parseEntry(const std::string& line, TimelineEntry& entry) {
  if (line.compare(0, 2, "T+") != 0) return false;
  std::string::size_type at = 2;
  int ms = 0;
  const std::string::size_type digitsFrom = at;
  while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) {
    ms = ms * 10 + (line[at] - '0');
    ++at;
  }
  // At least one digit and a space after the digits are required: "T+ recv" and "T+12" are both
  // refused.
  if (at == digitsFrom || at >= line.size() || line[at] != ' ') return false;
  ++at;
  const std::string::size_type kindEnd = line.find(' ', at);
  entry.ms = ms;
  if (kindEnd == std::string::npos) {
    entry.kind = line.substr(at);
    entry.text.clear();
  } else {
    entry.kind = line.substr(at, kindEnd - at);
    entry.text = line.substr(kindEnd + 1);
  }
  // A second space right after the first, or nothing after it, leaves the kind empty and the line
  // is refused.
  return !entry.kind.empty();
}

}  // namespace

std::vector<TimelineEntry> parseTimeline(const std::vector<std::string>& lines) {
  std::vector<TimelineEntry> timeline;
  for (const std::string& line : lines) {
    TimelineEntry entry;
    if (parseEntry(line, entry)) timeline.push_back(entry);
  }
  return timeline;
}

std::vector<TimelineEntry> entriesOfKind(const std::vector<TimelineEntry>& timeline,
                                         const std::string& kind) {
  std::vector<TimelineEntry> found;
  for (const TimelineEntry& entry : timeline) {
    if (entry.kind == kind) found.push_back(entry);
  }
  return found;
}

std::vector<std::string> textsOf(const std::vector<TimelineEntry>& entries) {
  std::vector<std::string> texts;
  for (const TimelineEntry& entry : entries) texts.push_back(entry.text);
  return texts;
}

int firstTimeOf(const std::vector<TimelineEntry>& timeline, const std::string& kind,
                const std::string& text, int fromMs) {
  for (const TimelineEntry& entry : timeline) {
    if (entry.ms >= fromMs && entry.kind == kind && entry.text == text) return entry.ms;
  }
  return -1;
}

namespace {

// "recv {...}" from the entry of "T+12 recv {...}".
std::string eventOf(const TimelineEntry& entry) {
  // Without a text there is no trailing space, so "T+5 ready" compares equal to the event "ready".
  return entry.text.empty() ? entry.kind : entry.kind + " " + entry.text;
}

}  // namespace

std::vector<std::string> timelineEvents(const std::vector<std::string>& lines) {
  std::vector<std::string> events;
  for (const TimelineEntry& entry : parseTimeline(lines)) events.push_back(eventOf(entry));
  return events;
}

int timeOf(const std::vector<std::string>& lines, const std::string& event) {
  for (const TimelineEntry& entry : parseTimeline(lines)) {
    if (eventOf(entry) == event) return entry.ms;
  }
  return -1;
}

bool waitForEvent(Process& sim, const std::string& event, int timeoutMs) {
  return sim.waitForLine(
      [&event](const std::string& seen) {
        // A line that is no timeline line gives an empty list, which cannot equal the one event.
        // The event has to match whole, not just be contained.
        return timelineEvents({seen}) == std::vector<std::string>{event};
      },
      timeoutMs);
}

bool startSimulatorWith(Process& sim, const std::vector<std::string>& arguments,
                        const std::string& workDir) {
  if (simulatorExe().empty()) return false;  // built without tools/sim
  std::vector<std::string> command = {simulatorExe()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return sim.start(command, workDir);
}

bool startSimulatorWithErrorsApart(Process& sim, const std::vector<std::string>& arguments) {
  sim.keepErrorsApart();
  return startSimulatorWith(sim, arguments);
}

bool startSimulator(Process& sim, const TempFolder& dir, const std::string& script,
                    const std::vector<std::string>& arguments) {
  const std::string scriptPath = dir.file("session.sim");
  // The script has to be on disk before the start, since the command line names it.
  if (!writeFile(scriptPath, script)) return false;
  // The tests read the program's whole log, configuration dumps and echoes too.
  std::vector<std::string> command = {"--log", "--script", scriptPath};
  command.insert(command.end(), arguments.begin(), arguments.end());
  if (!startSimulatorWith(sim, command, dir.path())) return false;
  // False can also come after a successful start, when the wait for this line fails, so `sim` may
  // be started even then.
  return sim.waitForLine(kListeningLine, 5000);
}

::testing::AssertionResult waitForReceived(Process& sim, const std::string& part, int timeoutMs) {
  const bool seen = sim.waitForLine(
      [&part](const std::string& line) {
        return line.find(" recv ") != std::string::npos && line.find(part) != std::string::npos;
      },
      timeoutMs);
  if (seen) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the camera never received " << part;
}

}  // namespace tovrin
