#include "platform/LogOutput.h"

#include <limits.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ext/stdio_sync_filebuf.h>
#include <iostream>

#include "platform/StopFlags.h"
#include "platform/WaitSignals.h"

namespace tovrin {

namespace {

// After a stop, how long the log may still wait for its reader to take more:
// each write that goes out starts the time again, so that a reader that reads,
// however slowly, gets the last lines (a loaded machine, a sanitizer build),
// and the program still ends at once when the reader has stopped.
constexpr long kLastLinesNs = 30 * 1000000L;

// When the reader last took bytes after a stop, or when the stop was first seen.
long long stopProgressNs = -1;

long long nowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// How long the next wait for room may take: for ever until a stop, then what
// is left of kLastLinesNs from the reader's last progress.
const timespec* waitLimit(timespec& limit) {
  if (stopRequested == 0) return nullptr;
  if (stopProgressNs < 0) stopProgressNs = nowNs();
  const long long left = std::max(0LL, stopProgressNs + kLastLinesNs - nowNs());
  limit =
      timespec{static_cast<time_t>(left / 1000000000LL), static_cast<long>(left % 1000000000LL)};
  return &limit;
}

// All of `size` bytes, or as many as went out before a failure or before the
// reader stopped taking them after a stop; fewer than `size` marks the stream failed. A pipe
// takes a write of up to PIPE_BUF bytes whole once poll finds room, so no write
// here waits.
ssize_t writeStandardOutput(void*, const char* bytes, std::size_t size) {
  const sigset_t* letThrough = holdWaitSignals();
  std::size_t written = 0;
  while (written < size) {
    pollfd output{STDOUT_FILENO, POLLOUT, 0};
    timespec limit{};
    const int ready = ppoll(&output, 1, waitLimit(limit), letThrough);
    // A reload waits on; a stop waits only what is left of its time.
    if (ready == -1 && errno == EINTR) continue;
    if (ready <= 0) break;
    const std::size_t chunk = std::min<std::size_t>(size - written, PIPE_BUF);
    const ssize_t taken = write(STDOUT_FILENO, bytes + written, chunk);
    if (taken == -1 && errno == EINTR) continue;
    if (taken <= 0) break;
    written += static_cast<std::size_t>(taken);
    if (stopRequested != 0) stopProgressNs = nowNs();
  }
  return static_cast<ssize_t>(written);
}

}  // namespace

void writeLogThroughSignalWaits() {
  cookie_io_functions_t functions{};
  functions.write = writeStandardOutput;
  FILE* log = fopencookie(nullptr, "w", functions);
  if (log == nullptr) return;
  // Never destroyed: std::cout is flushed after main returns, through this.
  auto* buffer = new __gnu_cxx::stdio_sync_filebuf<char>(log);
  stdout = log;
  std::cout.rdbuf(buffer);
}

}  // namespace tovrin
