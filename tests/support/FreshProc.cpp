#include "tests/support/FreshProc.h"

#include <dirent.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tovrin {

FreshProc::FreshProc() {
  if (mount("proc", dir_.path().c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
    problem_ = std::string("mounting a proc to watch the program: ") + std::strerror(errno);
  }
}

FreshProc::~FreshProc() {
  // MNT_DETACH lets the unmount go through even while something still uses the mount.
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
    // readlink() adds no terminator, so the path is built from the returned length. Entries that
    // are not links, such as "." and "..", fail here and are skipped.
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    const std::string path(target, static_cast<std::size_t>(length));
    // The size check keeps the subtraction from wrapping. For "/tmp/log" and the suffix "/log",
    // the comparison starts at 8 - 4 = 4.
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

namespace {

// The number after `key` on the first line of `path` that starts with it; -1 when
// there is none.
double valueAfter(const std::string& path, const std::string& key) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    std::istringstream rest(line.substr(key.size()));
    double value = -1;
    return rest >> value ? value : -1;
  }
  return -1;
}

}  // namespace

long FreshProc::voluntarySwitches(pid_t pid) const {
  return static_cast<long>(valueAfter(entryOf(pid, "status"), "voluntary_ctxt_switches:"));
}

double FreshProc::cpuNs(pid_t pid) const {
  // Tried first; when the file or its entry is missing, the loop ends without a result and the
  // stat line is used.
  std::ifstream sched(entryOf(pid, "sched"));
  std::string word;
  // "se.sum_exec_runtime : 12.345678", in milliseconds.
  while (sched >> word) {
    if (word != "se.sum_exec_runtime") continue;
    double ms = -1;
    // 12.345678 ms becomes 12345678 ns.
    if (sched >> word && word == ":" && sched >> ms) return ms * 1e6;
    break;
  }
  // The stat line: "pid (name) state ..." with utime and stime the 14th and 15th
  // fields; the name may hold spaces, so count from its closing parenthesis.
  std::ifstream stat(entryOf(pid, "stat"));
  std::string line;
  if (!std::getline(stat, line)) return -1;
  // The last parenthesis is sought because the name may contain one too.
  const std::size_t nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos) return -1;
  std::istringstream fields(line.substr(nameEnd + 1));
  double ticks[2] = {-1, -1};
  // The first word after the name is field 3; fields 14 and 15 land in ticks[0] and ticks[1].
  for (int field = 3; field <= 15 && fields >> word; ++field) {
    if (field >= 14) ticks[field - 14] = std::stod(word);
  }
  if (ticks[1] < 0) return -1;
  // At 100 ticks per second, 3 + 2 ticks give 50,000,000 ns.
  return (ticks[0] + ticks[1]) * 1e9 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace tovrin
