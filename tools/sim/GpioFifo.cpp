#include "tools/sim/GpioFifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tovrin::sim {

GpioFifo::~GpioFifo() { close(); }

bool GpioFifo::open(const std::string& path, std::string& problem) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) {
    if (!S_ISFIFO(info.st_mode)) {
      problem = path + " is there and is not a FIFO";
      return false;
    }
  } else if (mkfifo(path.c_str(), 0666) == 0) {
    created_ = true;
  } else {
    problem = "cannot make the FIFO " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;

  readFd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // Opened second because a non-blocking open for writing fails with ENXIO while the FIFO has no
  // reader.
  if (readFd_ >= 0) keepAliveFd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (readFd_ < 0 || keepAliveFd_ < 0) {
    problem = "cannot open the FIFO " + path + ": " + std::strerror(errno);
    // Comes after the problem text is built, as its calls may change errno.
    close();
    return false;
  }
  return true;
}

void GpioFifo::close() {
  if (readFd_ >= 0) ::close(readFd_);
  if (keepAliveFd_ >= 0) ::close(keepAliveFd_);
  readFd_ = -1;
  keepAliveFd_ = -1;
  if (created_) unlink(path_.c_str());
  created_ = false;
}

}  // namespace tovrin::sim
