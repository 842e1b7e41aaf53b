#include "tests/support/LogCapture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

namespace tovrin {

LogCapture::LogCapture(int fd) : fd_(fd) {
  // Text buffered before the capture belongs to the real descriptor, so it must leave first.
  std::fflush(nullptr);
  capture_ = memfd_create("tovrin-log-capture", MFD_CLOEXEC);
  if (capture_ < 0) return;
  saved_ = dup(fd_);
  dup2(capture_, fd_);
}

LogCapture::~LogCapture() { stop(true); }

std::string LogCapture::text() { return stop(true); }

std::string LogCapture::textWithoutFlush() { return stop(false); }

std::string LogCapture::stop(bool flush) {
  // Already stopped, or never started: a second call and the destructor just get the stored text.
  if (saved_ < 0) return written_;
  if (flush) std::fflush(nullptr);
  dup2(saved_, fd_);
  close(saved_);
  saved_ = -1;
  char chunk[65536];
  for (off_t at = 0;;) {
    const ssize_t n = pread(capture_, chunk, sizeof chunk, at);
    if (n <= 0) break;
    written_.append(chunk, static_cast<std::size_t>(n));
    at += n;
  }
  close(capture_);
  capture_ = -1;
  return written_;
}

}  // namespace tovrin
