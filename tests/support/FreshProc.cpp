#include "tests/support/FreshProc.h"

#include <dirent.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FreshProc::FreshProc() {
  if (mount("proc", dir_.path().c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
    problem_ = std::string("mounting a proc to watch the program: ") + std::strerror(errno);
  }
}

FreshProc::~FreshProc() {
  if (problem_.empty()) umount2(dir_.path().c_str(), MNT_DETACH);
}

bool FreshProc::hasOpen(pid_t pid, const std::string& suffix) const {
  const std::string fds = dir_.path() + "/" + std::to_string(pid) + "/fd";
  DIR* dir = opendir(fds.c_str());
  if (!dir) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    char target[4096];
    const std::string link = fds + "/" + entry->d_name;
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    const std::string path(target, static_cast<std::size_t>(length));
    if (path.size() >= suffix.size() &&
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

std::string FreshProc::entryOf(pid_t pid, const std::string& entry) const {
  return dir_.path() + "/" + std::to_string(pid) + "/" + entry;
}
