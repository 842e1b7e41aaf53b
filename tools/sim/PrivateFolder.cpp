#include "tools/sim/PrivateFolder.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

PrivateFolder::~PrivateFolder() { remove(); }

bool PrivateFolder::create(std::string& problem) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tovrin-sim.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    problem = "cannot make a folder from " + pattern + ": " + std::strerror(errno);
    return false;
  }
  path_ = buffer.data();
  return true;
}

void PrivateFolder::remove() {
  if (path_.empty()) return;
  // The program keeps only plain files here (the FIFO, perhaps a log): one level.
  if (DIR* folder = opendir(path_.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((path_ + "/" + name).c_str());
    }
    closedir(folder);
  }
  rmdir(path_.c_str());
  path_.clear();
}
