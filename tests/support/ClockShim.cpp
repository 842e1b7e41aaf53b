// Preloaded into the program under test (LD_PRELOAD), this changes its monotonic
// clock as the environment says, from its first reading on:
// - TOVRIN_CLOCK_JUMP_AT_MS, TOVRIN_CLOCK_JUMP_BY_MS: once that many ms have
//   passed, the clock moves forward by the second, so a test can bring the
//   program's elapsed milliseconds to their wrap seconds after it started, in
//   place of 49.7 days;
// - TOVRIN_CLOCK_SCALE: the clock runs that many times as fast as real time, and
//   select, poll and ppoll waits are that many times shorter, so a test can play ten
//   minutes of the program's time in fifteen seconds against a simulator that
//   keeps real time.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/select.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>

namespace {

using ClockGettime = int (*)(clockid_t, timespec*);
using Select = int (*)(int, fd_set*, fd_set*, fd_set*, timeval*);
using Poll = int (*)(pollfd*, nfds_t, int);
using Ppoll = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);

constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kNsPerSecond = 1000000000;
constexpr int64_t kUsPerSecond = 1000000;

int64_t numberFromEnvironment(const char* name, int64_t otherwise) {
  const char* text = std::getenv(name);
  return text ? std::strtoll(text, nullptr, 10) : otherwise;
}

int64_t scale() {
  static const int64_t factor = [] {
    const int64_t value = numberFromEnvironment("TOVRIN_CLOCK_SCALE", 1);
    return value > 0 ? value : int64_t{1};
  }();
  return factor;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* reading) {
  static const ClockGettime real =
      reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
  static const int64_t jumpAtNs = numberFromEnvironment("TOVRIN_CLOCK_JUMP_AT_MS", 0) * kNsPerMs;
  static const int64_t jumpByNs = numberFromEnvironment("TOVRIN_CLOCK_JUMP_BY_MS", 0) * kNsPerMs;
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
  if (ns - firstNs >= jumpAtNs) ns += jumpByNs;
  reading->tv_sec = static_cast<time_t>(ns / kNsPerSecond);
  reading->tv_nsec = static_cast<long>(ns % kNsPerSecond);
  return 0;
}

extern "C" int select(int count, fd_set* readable, fd_set* writable, fd_set* failed,
                      timeval* limit) {
  static const Select real = reinterpret_cast<Select>(dlsym(RTLD_NEXT, "select"));
  if (limit && scale() > 1) {
    const int64_t us =
        (static_cast<int64_t>(limit->tv_sec) * kUsPerSecond + limit->tv_usec) / scale();
    limit->tv_sec = static_cast<time_t>(us / kUsPerSecond);
    limit->tv_usec = static_cast<suseconds_t>(us % kUsPerSecond);
  }
  return real(count, readable, writable, failed, limit);
}

extern "C" int poll(pollfd* fds, nfds_t count, int timeoutMs) {
  static const Poll real = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "poll"));
  if (timeoutMs > 0) timeoutMs = static_cast<int>((timeoutMs + scale() - 1) / scale());
  return real(fds, count, timeoutMs);
}

extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* limit, const sigset_t* mask) {
  static const Ppoll real = reinterpret_cast<Ppoll>(dlsym(RTLD_NEXT, "ppoll"));
  if (!limit || scale() == 1) return real(fds, count, limit, mask);
  const int64_t ns =
      (static_cast<int64_t>(limit->tv_sec) * kNsPerSecond + limit->tv_nsec) / scale();
  const timespec shorter{static_cast<time_t>(ns / kNsPerSecond),
                         static_cast<long>(ns % kNsPerSecond)};
  return real(fds, count, &shorter, mask);
}
