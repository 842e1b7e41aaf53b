#pragma once

#include <cstdint>

namespace tovrin {

// When the parts of the program are next due, as milliseconds from now on the
// elapsed clock, which wraps as an unsigned 32-bit number.

// Nothing is due, however long the wait.
constexpr uint32_t kNothingDue = 0xFFFFFFFFu;

// From `nowMs` to `dueMs`; 0 once `dueMs` has passed. A due time up to half the
// clock's range behind counts as passed, so the wrap moves nothing.
inline uint32_t msUntil(uint32_t dueMs, uint32_t nowMs) {
  const uint32_t ahead = dueMs - nowMs;
  return ahead > 0x7FFFFFFFu ? 0 : ahead;
}

}  // namespace tovrin
