#pragma once

#include <cstdint>

namespace tovrin {

// A clock set by hand, linked into test binaries in place of the real one
// (FakeClock.cpp defines readClock()).

// Makes readClock() return a reading `ms` milliseconds after a zero start time, so
// a controller whose run() has not started reads elapsedMs() == ms.
void setFakeElapsedMs(uint32_t ms);
uint32_t fakeElapsedMs();
// How many times readClock() has been called since the process started.
unsigned fakeClockReadings();

}  // namespace tovrin
