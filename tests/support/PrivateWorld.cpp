#include "tests/support/PrivateWorld.h"

#include <dirent.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tovrin {

namespace {

// The fresh proc is mounted inside the tmpfs that covers /proc, so nothing of it
// is left on disk when the namespace goes away.
constexpr const char* kPrivateProc = "/proc/.private-proc";

std::string problem = "the private world was not entered (enterPrivateWorld not called)";

std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

bool bringLoopbackUp(std::string& why) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = failure("socket for loopback set-up");
    return false;
  }
  ifreq request;
  std::memset(&request, 0, sizeof request);
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  if (ok) {
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    ok = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  }
  if (!ok) why = failure("bringing up lo");
  close(fd);
  return ok;
}

// Links every entry of the fresh proc into the tmpfs over /proc. "/proc/self"
// becomes a link to the fresh proc's "self", which still resolves per process.
bool linkProcEntries(std::string& why) {
  DIR* dir = opendir(kPrivateProc);
  if (!dir) {
    why = failure("opening the private proc");
    return false;
  }
  bool ok = true;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string target = std::string(kPrivateProc) + "/" + name;
    const std::string link = "/proc/" + name;
    if (symlink(target.c_str(), link.c_str()) != 0) {
      why = failure("linking " + link);
      ok = false;
      break;
    }
  }
  closedir(dir);
  return ok;
}

bool buildPrivateWorld(std::string& why) {
  why = enterPrivateNetwork();
  if (!why.empty()) return false;
  if (unshare(CLONE_NEWNS) != 0) {
    why = failure("unshare(CLONE_NEWNS) refused");
    return false;
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    why = failure("making mounts private");
    return false;
  }
  if (mount("tmpfs", "/proc", "tmpfs", 0, "mode=0755") != 0) {
    why = failure("mounting a tmpfs over /proc");
    return false;
  }
  if (mkdir(kPrivateProc, 0555) != 0 || mount("proc", kPrivateProc, "proc", 0, nullptr) != 0) {
    why = failure("mounting a fresh proc");
    return false;
  }
  if (!linkProcEntries(why)) return false;
  if (mkdir(kGpioFolder, 0755) != 0) {
    why = failure("creating /proc/ambarella");
    return false;
  }
  return true;
}

// Removes the folder and whatever a test put in it (a FIFO or a plain file).
void removeGpioFolder() {
  unlink(kGpioPath);
  rmdir(kGpioFolder);
}

}  // namespace

std::string enterPrivateNetwork() {
  if (geteuid() != 0) return "these tests need root (private network and mount namespaces)";
  if (unshare(CLONE_NEWNET) != 0) return failure("unshare(CLONE_NEWNET) refused");
  std::string why;
  bringLoopbackUp(why);
  return why;
}

bool enterPrivateWorld() {
  std::string why;
  if (buildPrivateWorld(why)) {
    problem.clear();
    return true;
  }
  problem = why;
  return false;
}

const std::string& privateWorldProblem() { return problem; }

bool privateWorldRequired() {
  const char* ci = std::getenv("CI");
  return geteuid() == 0 || (ci && *ci);
}

std::string preparePrivateWorldForTest() {
  if (!problem.empty()) return problem;
  removeGpioFolder();
  if (mkdir(kGpioFolder, 0755) != 0) return failure("re-creating /proc/ambarella");
  return "";
}

}  // namespace tovrin
