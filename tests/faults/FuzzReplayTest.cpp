// Replays the fuzz targets' committed inputs, the seed corpora and every input
// that once broke something, through the same cases the fuzzers run, so that
// each build checks them without a fuzzing compiler. Each input runs in a child
// process with a time limit, so that an input that makes the code hang or go
// quadratic fails instead of stalling the suite.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/cases/CameraStreamCase.h"
#include "tests/fuzz/cases/ConfigCase.h"
#include "tests/fuzz/cases/LongStreamCase.h"
#ifdef TOVRIN_HAVE_CHECKER
#include "tests/fuzz/cases/CheckerCase.h"
#endif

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

std::string contentOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// The case's verdict on `data` ("" when all held), or why there is none.
std::string runWithTimeLimit(Case run, const std::string& data) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "cannot make a pipe";
  const pid_t child = fork();
  if (child < 0) return "cannot fork";
  if (child == 0) {
    close(pipeFds[0]);
    const std::string verdict = run(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    const std::string message = "verdict:" + verdict;
    if (write(pipeFds[1], message.data(), message.size()) < 0) _exit(2);
    _exit(0);
  }
  close(pipeFds[1]);
  std::string message;
  bool timedOut = false;
  for (;;) {
    pollfd readable{pipeFds[0], POLLIN, 0};
    if (poll(&readable, 1, kTimeLimitMs) == 0) {
      timedOut = true;
      break;
    }
    char chunk[4096];
    const ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
    if (n <= 0) break;
    message.append(chunk, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (timedOut) return "took more than " + std::to_string(kTimeLimitMs) + " ms";
  if (message.rfind("verdict:", 0) != 0) {
    return WIFSIGNALED(status) ? "crashed with signal " + std::to_string(WTERMSIG(status))
                               : "ended without a verdict";
  }
  return message.substr(8);
}

// Runs every file in `folders` (below tests/fuzz); returns how many there were.
std::size_t replayFolders(const std::vector<std::string>& folders, Case run) {
  std::vector<std::string> inputs;
  for (const std::string& folder : folders) {
    const std::vector<std::string> found = filesIn(std::string(TOVRIN_FUZZ_INPUTS) + "/" + folder);
    inputs.insert(inputs.end(), found.begin(), found.end());
  }
  for (const std::string& path : inputs) EXPECT_EQ(runWithTimeLimit(run, contentOf(path)), "") << path;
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

TEST(FuzzReplay, ConfigInputs) { EXPECT_GT(replay("fuzz_config", runConfigCase), 0u) << "no inputs found"; }

#ifdef TOVRIN_HAVE_CHECKER
TEST(FuzzReplay, CheckerInputs) {
  EXPECT_GT(replay("fuzz_checker", runCheckerCase), 0u) << "no inputs found";
}
#endif

}  // namespace
