// Elapsed milliseconds between two clock readings: the whole milliseconds that
// have passed, exact across second boundaries, wrapping as unsigned 32-bit.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/Clock.h"

namespace tovrin {

namespace {

struct ElapsedCase {
  const char* what;
  ClockReading start;
  ClockReading now;
  uint32_t ms;
};

// clang-format off
const ElapsedCase kElapsedCases[] = {
    {"less than a millisecond is 0", {7, 0}, {7, 999}, 0},
    {"a whole millisecond", {7, 0}, {7, 1000}, 1},
    {"a microsecond across a second boundary is 0", {5, 999999}, {6, 0}, 0},
    {"a microsecond short of a second is 999, not 1000", {5, 500000}, {6, 499999}, 999},
    {"a second exactly, microseconds falling back", {5, 500000}, {6, 500000}, 1000},
    {"999.9 ms across a second boundary", {5, 500100}, {6, 500000}, 999},
    {"1.5 ms across a second boundary", {5, 999000}, {6, 500}, 1},
    {"500 ms less a microsecond across a boundary", {5, 700000}, {6, 199999}, 499},
    {"a clock far from zero", {4000000000LL, 250000}, {4000000003LL, 750000}, 3500},
    {"the last millisecond before the wrap", {100, 0}, {100 + 4294967, 295999}, 4294967295u},
    {"the wrap itself", {100, 0}, {100 + 4294967, 296000}, 0},
    {"past the wrap", {100, 0}, {100 + 4294967, 297000}, 1},
    {"a whole 2^32 seconds later wraps to the same milliseconds", {1, 0}, {1 + 4294967296LL + 2, 5000}, 2005},
};
// clang-format on

TEST(ElapsedTime, MillisecondsBetweenReadings) {
  for (const ElapsedCase& c : kElapsedCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(millisecondsBetween(c.start, c.now), c.ms);
  }
}

}  // namespace

}  // namespace tovrin
