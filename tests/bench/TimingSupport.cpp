#include <algorithm>
#include <cmath>

#include "tests/bench/Timing.h"

namespace tovrin {

double millisecondsFrom(const ClockReading& start, const ClockReading& end) {
  // The microsecond difference may be negative; the seconds make up for it.
  return static_cast<double>(end.seconds - start.seconds) * 1e3 +
         static_cast<double>(end.microseconds - start.microseconds) / 1e3;
}

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Nearest rank, counted from 1: 0.5 of 5 values gives ceil(2.5) = 3, the third smallest.
  const std::size_t rank = static_cast<std::size_t>(std::ceil(share * values.size()));
  return values[rank == 0 ? 0 : rank - 1];
}

}  // namespace tovrin
