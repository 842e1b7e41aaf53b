// Preloaded into the program under test (LD_PRELOAD), this moves its monotonic
// clock forward once, by TOVRIN_CLOCK_JUMP_BY_MS, when TOVRIN_CLOCK_JUMP_AT_MS
// have passed since its first reading: a test can bring the program's elapsed
// milliseconds to their wrap seconds after it started, in place of 49.7 days.
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>

namespace {

using ClockGettime = int (*)(clockid_t, timespec*);

constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kNsPerSecond = 1000000000;

int64_t msFromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  return text ? std::strtoll(text, nullptr, 10) : 0;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* reading) {
  static const ClockGettime real =
      reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
  static const int64_t jumpAtNs = msFromEnvironment("TOVRIN_CLOCK_JUMP_AT_MS") * kNsPerMs;
  static const int64_t jumpByNs = msFromEnvironment("TOVRIN_CLOCK_JUMP_BY_MS") * kNsPerMs;
  static bool started = false;
  static int64_t firstNs = 0;

  const int result = real(clock, reading);
  if (result != 0 || clock != CLOCK_MONOTONIC) return result;
  int64_t ns = static_cast<int64_t>(reading->tv_sec) * kNsPerSecond + reading->tv_nsec;
  if (!started) {
    started = true;
    firstNs = ns;
  }
  if (ns - firstNs >= jumpAtNs) ns += jumpByNs;
  reading->tv_sec = static_cast<time_t>(ns / kNsPerSecond);
  reading->tv_nsec = static_cast<long>(ns % kNsPerSecond);
  return 0;
}
