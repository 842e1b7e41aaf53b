#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/ModeController.h"
#include "presets/ConfigText.h"
#include "util/JsonSupport.h"

namespace {

constexpr const char* kConfigFileName = "tovrin.json";

bool isRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::string ModeController::executableDirectory() {
  // "/proc/self/exe" names the real file, so a program started through a link
  // still finds the configuration beside the binary itself.
  char path[1024];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length < 0) return "";
  path[length] = '\0';
  const std::string text(path);
  const std::string::size_type slash = text.rfind('/');
  if (slash == std::string::npos) return text;
  return text.substr(0, slash + 1);
}

bool ModeController::loadConfig() {
  // After the card was unmounted and mounted again, "/proc/self/exe" names the
  // binary by a path within the detached mount, which leads nowhere; the folder
  // found at start is where the card is now.
  std::string folder = executableDirectory();
  if (!isRegularFile(folder + kConfigFileName)) folder = startFolder;
  const std::string path = folder + kConfigFileName;
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  // Without comments, so none is sent to the camera or logged with the values.
  const std::string text = configTextForReader(content.str());

  Json::Value loaded;
  if (parseJson(text.data(), text.data() + text.size(), loaded)) {
    config = loaded;
    std::cout << "SUCCESS" << std::endl;
    std::cout << styledForm(config) << std::endl;
    return true;
  } else {
    // `config` keeps what it held: nothing at start, the last good file on a reload.
    std::cout << "ERROR LOADING: " << std::endl;
    std::cout << styledForm(loaded) << std::endl;
    return false;
  }
}
