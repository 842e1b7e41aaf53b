#include "tests/support/ProgramUnderTest.h"

#include <cstdlib>
#include <sstream>

#include "tests/support/Files.h"

namespace tovrin {

std::string exeUnderTest() {
  const char* fromEnvironment = std::getenv("TOVRIN_EXE");
  // A variable set to nothing counts as unset.
  if (fromEnvironment && *fromEnvironment) return fromEnvironment;
  return TOVRIN_DEFAULT_EXE;
}

std::vector<std::string> runnerPrefix() {
  std::vector<std::string> words;
  const char* runner = std::getenv("TOVRIN_RUNNER");
  if (!runner) return words;
  // Words are split at whitespace only and quotes mean nothing, so a runner path cannot contain
  // spaces.
  std::istringstream split(runner);
  std::string word;
  while (split >> word) words.push_back(word);
  return words;
}

bool underEmulation() { return !runnerPrefix().empty(); }

// A limit of 5000 ms becomes 20000 ms with a runner.
int scaledMs(int ms) { return underEmulation() ? ms * 4 : ms; }

int timingSlackMs() { return underEmulation() ? 60 : 15; }

std::string simulatorExe() { return TOVRIN_SIM_EXE; }

std::string previewExe() { return TOVRIN_PREVIEW_EXE; }

std::string sampleConfig() {
  std::string text;
  readFile(TOVRIN_SAMPLE_CONFIG, text);
  return text;
}

std::string installCopy(const TempFolder& dir, const std::string& exe, const std::string& name,
                        const std::optional<std::string>& config) {
  const std::string copy = dir.file(name);
  if (!copyExecutable(exe, copy)) return "";
  if (config && !writeFile(dir.file("tovrin.json"), *config)) return "";
  return copy;
}

std::string installProgram(const TempFolder& dir, const std::optional<std::string>& config) {
  return installCopy(dir, exeUnderTest(), "tovrin", config);
}

std::vector<std::string> commandFor(const std::string& exe) {
  std::vector<std::string> command = runnerPrefix();
  command.push_back(exe);
  return command;
}

std::string preloadOptions() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  // A sanitized program wants its runtime first among the loaded libraries.
  return std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
         "verify_asan_link_order=0";
}

}  // namespace tovrin
