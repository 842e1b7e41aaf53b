// Replays the fuzz targets' committed inputs, the seed corpora and every input
// that once broke something, through the same cases the fuzzers run, so that
// each build checks them without a fuzzing compiler.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/cases/CameraStreamCase.h"
#include "tests/fuzz/cases/ConfigCase.h"
#ifdef TOVRIN_HAVE_CHECKER
#include "tests/fuzz/cases/CheckerCase.h"
#endif

namespace {

using Case = std::string (*)(const uint8_t*, std::size_t);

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

// Runs every committed input of `target`; returns how many there were.
std::size_t replay(const std::string& target, Case run) {
  std::vector<std::string> inputs = filesIn(std::string(TOVRIN_FUZZ_INPUTS) + "/corpus/" + target);
  const std::vector<std::string> regressions =
      filesIn(std::string(TOVRIN_FUZZ_INPUTS) + "/regressions/" + target);
  inputs.insert(inputs.end(), regressions.begin(), regressions.end());
  for (const std::string& path : inputs) {
    const std::string data = contentOf(path);
    EXPECT_EQ(run(reinterpret_cast<const uint8_t*>(data.data()), data.size()), "") << path;
  }
  return inputs.size();
}

TEST(FuzzReplay, CameraStreamInputs) {
  EXPECT_GT(replay("fuzz_camera_stream", runCameraStreamCase), 0u) << "no inputs found";
}

TEST(FuzzReplay, ConfigInputs) { EXPECT_GT(replay("fuzz_config", runConfigCase), 0u) << "no inputs found"; }

#ifdef TOVRIN_HAVE_CHECKER
TEST(FuzzReplay, CheckerInputs) {
  EXPECT_GT(replay("fuzz_checker", runCheckerCase), 0u) << "no inputs found";
}
#endif

}  // namespace
