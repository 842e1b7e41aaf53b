// Preloaded into the program under test (LD_PRELOAD), this makes its monotonic
// clock run TOVRIN_CLOCK_SCALE times as fast as real time from its first
// reading, and its select and poll waits that many times shorter: a test can
// play ten minutes of the program's time against the simulator in fifteen
// seconds, the simulator keeping real time.
#include <dlfcn.h>
#include <poll.h>
#include <sys/select.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>

namespace {

using ClockGettime = int (*)(clockid_t, timespec*);
using Select = int (*)(int, fd_set*, fd_set*, fd_set*, timeval*);
using Poll = int (*)(pollfd*, nfds_t, int);

constexpr int64_t kNsPerSecond = 1000000000;

int64_t scale() {
  static const int64_t factor = [] {
    const char* text = std::getenv("TOVRIN_CLOCK_SCALE");
    const long long value = text ? std::strtoll(text, nullptr, 10) : 1;
    return value > 0 ? static_cast<int64_t>(value) : int64_t{1};
  }();
  return factor;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* reading) {
  static const ClockGettime real =
      reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
  static bool started = false;
  static int64_t firstNs = 0;

  const int result = real(clock, reading);
  if (result != 0 || clock != CLOCK_MONOTONIC) return result;
  int64_t ns = static_cast<int64_t>(reading->tv_sec) * kNsPerSecond + reading->tv_nsec;
  if (!started) {
    started = true;
    firstNs = ns;
  }
  ns = firstNs + (ns - firstNs) * scale();
  reading->tv_sec = static_cast<time_t>(ns / kNsPerSecond);
  reading->tv_nsec = static_cast<long>(ns % kNsPerSecond);
  return 0;
}

extern "C" int select(int count, fd_set* readable, fd_set* writable, fd_set* failed,
                      timeval* limit) {
  static const Select real = reinterpret_cast<Select>(dlsym(RTLD_NEXT, "select"));
  if (limit) {
    const int64_t us = (static_cast<int64_t>(limit->tv_sec) * 1000000 + limit->tv_usec) / scale();
    limit->tv_sec = static_cast<time_t>(us / 1000000);
    limit->tv_usec = static_cast<suseconds_t>(us % 1000000);
  }
  return real(count, readable, writable, failed, limit);
}

extern "C" int poll(pollfd* fds, nfds_t count, int timeoutMs) {
  static const Poll real = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "poll"));
  if (timeoutMs > 0) timeoutMs = static_cast<int>((timeoutMs + scale() - 1) / scale());
  return real(fds, count, timeoutMs);
}
