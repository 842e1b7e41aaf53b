#include "tools/sim/PrivateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tovrin::sim {

PrivateFolder::~PrivateFolder() { remove(); }

bool PrivateFolder::create(std::string& problem) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tovrin-sim.XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy of the
  // pattern.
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

bool PrivateFolder::copyIn(const std::string& source, const std::string& name, bool executable,
                           std::string& problem) const {
  // Non-blocking, so that a FIFO with no writer is refused below instead of holding up the open.
  const int from = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat status;
  std::string refusal;
  if (from < 0 || fstat(from, &status) != 0) {
    refusal = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    refusal = "not a regular file";
  }
  if (!refusal.empty()) {
    problem = "cannot read " + source + ": " + refusal;
    if (from >= 0) close(from);
    return false;
  }
  const std::string target = path_ + "/" + name;
  // O_EXCL makes a name already in the folder an error instead of an overwrite.
  const int to =
      open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, executable ? 0700 : 0600);
  bool good = to >= 0;
  char buffer[65536];
  while (good) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      good = got == 0;
      break;
    }
    // write() may take less than it is offered: after 40000 of 65536 bytes, the next call offers
    // the remaining 25536.
    for (ssize_t done = 0; good && done < got;) {
      const ssize_t wrote = write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (wrote < 0 && errno == EINTR) continue;
      good = wrote > 0;
      if (good) done += wrote;
    }
  }
  if (!good) problem = "cannot copy " + source + " to " + target + ": " + std::strerror(errno);
  if (to >= 0) close(to);
  close(from);
  return good;
}

}  // namespace tovrin::sim
