#include "tools/sim/ProgramPlace.h"

#include <limits.h>
#include <unistd.h>

namespace tovrin::sim {

namespace {

// The preview build the simulator was built or installed with: beside it when
// installed, at the top of the build tree when built.
std::string bundledPreview() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "";
  std::string folder(self, static_cast<std::size_t>(length));
  folder.erase(folder.rfind('/'));
  for (const std::string& candidate :
       {folder + "/tovrin-preview", folder + "/../../tovrin-preview"}) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

bool placeProgramWithConfig(const Options& options, const PrivateFolder& folder,
                            std::vector<std::string>& run, std::string& problem) {
  if (run.empty()) {
    const std::string preview = bundledPreview();
    if (preview.empty()) {
      problem = "--config: no tovrin-preview found beside tovrin-sim; name the program to run";
      return false;
    }
    run.push_back(preview);
  }
  const std::string& program = run[0];
  const std::string name = program.substr(program.rfind('/') + 1);
  if (name == "tovrin.json" || name == kPreviewGpioFile) {
    problem = "--config: the program may not be called " + name;
    return false;
  }
  if (!folder.copyIn(program, name, true, problem) ||
      !folder.copyIn(*options.configPath, "tovrin.json", false, problem)) {
    return false;
  }
  run[0] = folder.path() + "/" + name;
  return true;
}

}  // namespace

bool placeProgram(const Options& options, PrivateFolder& folder, std::vector<std::string>& run,
                  std::optional<std::string>& gpioPath, std::string& problem) {
  if ((!gpioPath && !run.empty()) || options.configPath) {
    if (!folder.create(problem)) return false;
  }
  if (options.configPath && !placeProgramWithConfig(options, folder, run, problem)) return false;
  if (!gpioPath && !run.empty()) gpioPath = folder.path() + "/" + kPreviewGpioFile;
  return true;
}

}  // namespace tovrin::sim
