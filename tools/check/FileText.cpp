#include "tools/check/FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tovrin::check {

namespace {

std::string tooLargeText() {
  return "larger than " + std::to_string(kLargestCheckedFileBytes / (1024 * 1024)) +
         " MiB, far more than a preset file";
}

// On failure `text` holds what was read so far, so use it only on true.
bool readAll(int fd, std::string& text, std::string& problem) {
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      // A signal interrupted the read before any data came, so it is tried again.
      if (errno == EINTR) continue;
      problem = std::strerror(errno);
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(got));
    // A file may grow while it is read, and a pipe has no size to check first.
    if (text.size() > kLargestCheckedFileBytes) {
      problem = tooLargeText();
      return false;
    }
  }
}

bool readOpenFile(int fd, std::string& text, std::string& problem) {
  // Asking the descriptor, not the path, makes sure the file checked is the one read, even if the
  // path is replaced meanwhile.
  struct stat status;
  if (fstat(fd, &status) != 0) {
    problem = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    problem = std::strerror(EISDIR);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    problem = "not a regular file";
    return false;
  }
  if (static_cast<unsigned long long>(status.st_size) > kLargestCheckedFileBytes) {
    problem = tooLargeText();
    return false;
  }
  return readAll(fd, text, problem);
}

}  // namespace

bool readFileText(const std::string& path, std::string& text, std::string& problem) {
  // Non-blocking, so that opening a FIFO with no writer returns at once; fstat
  // then refuses it.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    problem = std::strerror(errno);
    return false;
  }
  const bool read = readOpenFile(fd, text, problem);
  close(fd);
  return read;
}

bool readStandardInputText(std::string& text, std::string& problem) {
  return readAll(STDIN_FILENO, text, problem);
}

}  // namespace tovrin::check
