#include "platform/LogOutput.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ext/stdio_sync_filebuf.h>
#include <iostream>

#include "platform/StopFlags.h"
#include "platform/WaitSignals.h"

namespace {

// All of `size` bytes, or as many as went out before a failure or a stop that
// found no room; fewer than `size` marks the stream failed. A pipe takes a write
// of up to PIPE_BUF bytes whole once poll finds room, so no write here waits.
ssize_t writeStandardOutput(void*, const char* bytes, std::size_t size) {
  const sigset_t* letThrough = holdWaitSignals();
  std::size_t written = 0;
  while (written < size) {
    pollfd output{STDOUT_FILENO, POLLOUT, 0};
    const timespec atOnce{0, 0};
    const int ready = ppoll(&output, 1, stopRequested != 0 ? &atOnce : nullptr, letThrough);
    // A reload waits on; a stop looks once more, without waiting.
    if (ready == -1 && errno == EINTR) continue;
    if (ready <= 0) break;
    const std::size_t chunk = std::min<std::size_t>(size - written, PIPE_BUF);
    const ssize_t taken = write(STDOUT_FILENO, bytes + written, chunk);
    if (taken == -1 && errno == EINTR) continue;
    if (taken <= 0) break;
    written += static_cast<std::size_t>(taken);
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
