// Replays the fuzz targets' committed inputs, the seed corpora and every input
// that once broke something, through the same cases the fuzzers run, so that
// each build checks them without a fuzzing compiler. Each input runs in a child
// process with a time limit, so that an input that makes the code hang or go
// quadratic fails instead of stalling the suite.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/cases/CameraStreamCase.h"
#include "tests/fuzz/cases/ConfigCase.h"
#include "tests/fuzz/cases/LongStreamCase.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#ifdef TOVRIN_HAVE_CHECKER
#include "tests/fuzz/cases/CheckerCase.h"
#endif
#ifdef TOVRIN_HAVE_SIM
#include "tests/fuzz/cases/ScriptCase.h"
#endif

namespace tovrin {

namespace {

using Case = std::string (*)(const uint8_t*, std::size_t);

// Far above what any input takes when framing is linear, even with sanitizers.
constexpr int kTimeLimitMs = 10000;

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> files;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != ".." && name != "README") files.push_back(folder + "/" + name);
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The case's verdict on `data` ("" when all held), or why there is none. The
// verdict comes last in the child's output, after whatever the case logged.
std::string runWithTimeLimit(Case run, const std::string& data) {
  static const std::string kMarker = "\nverdict:";
  Process child;
  const bool started = child.startFunction([&] {
    const std::string verdict = run(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    std::fflush(nullptr);
    const std::string message = kMarker + verdict;
    if (write(STDOUT_FILENO, message.data(), message.size()) < 0) _exit(2);
  });
  if (!started) return "cannot fork";
  if (!child.waitForExit(kTimeLimitMs))
    return "took more than " + std::to_string(kTimeLimitMs) + " ms";
  const std::string output = child.text();
  const std::size_t marker = output.rfind(kMarker);
  if (marker == std::string::npos) {
    return child.exitedWith(0) ? "ended without a verdict" : "crashed: " + child.statusText();
  }
  return output.substr(marker + kMarker.size());
}

// Runs every file in `folders` (below tests/fuzz); returns how many there were.
std::size_t replayFolders(const std::vector<std::string>& folders, Case run) {
  std::vector<std::string> inputs;
  for (const std::string& folder : folders) {
    const std::vector<std::string> found = filesIn(std::string(TOVRIN_FUZZ_INPUTS) + "/" + folder);
    inputs.insert(inputs.end(), found.begin(), found.end());
  }
  for (const std::string& path : inputs)
    EXPECT_EQ(runWithTimeLimit(run, contentOf(path)), "") << path;
  return inputs.size();
}

// Runs every committed input of `target`: its seed corpus and its regressions.
std::size_t replay(const std::string& target, Case run) {
  return replayFolders({"corpus/" + target, "regressions/" + target}, run);
}

TEST(FuzzReplay, CameraStreamInputs) {
  EXPECT_GT(replay("fuzz_camera_stream", runCameraStreamCase), 0u) << "no inputs found";
}

// Inputs that feed megabytes each, too slow to fuzz: replayed only.
TEST(FuzzReplay, LongCameraStreamInputs) {
  EXPECT_GT(replayFolders({"regressions/camera_stream_long"}, runLongStreamCase), 0u)
      << "no inputs found";
}

TEST(FuzzReplay, ConfigInputs) {
  EXPECT_GT(replay("fuzz_config", runConfigCase), 0u) << "no inputs found";
}

#ifdef TOVRIN_HAVE_CHECKER
TEST(FuzzReplay, CheckerInputs) {
  EXPECT_GT(replay("fuzz_checker", runCheckerCase), 0u) << "no inputs found";
}
#endif

#ifdef TOVRIN_HAVE_SIM
TEST(FuzzReplay, ScriptInputs) {
  EXPECT_GT(replay("fuzz_script", runScriptCase), 0u) << "no inputs found";
}
#endif

}  // namespace

}  // namespace tovrin
