#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/TempFolder.h"

namespace tovrin {

// A proc of the test's own, mounted in a temporary folder of the private mount
// namespace, to look at a child's open files (the /proc that the program sees is
// a view that only knows the processes that existed when it was made).
class FreshProc {
 public:
  FreshProc();
  ~FreshProc();
  FreshProc(const FreshProc&) = delete;
  FreshProc& operator=(const FreshProc&) = delete;

  // Empty when the proc is mounted, else why not.
  const std::string& problem() const { return problem_; }

  // True when `pid` has a file open whose path ends with `suffix`.
  bool hasOpen(pid_t pid, const std::string& suffix) const;
  // The path of `entry` ("status") of process `pid` in this proc.
  std::string entryOf(pid_t pid, const std::string& entry) const;
  // The times `pid` gave up the processor of its own accord so far: its
  // wake-ups. -1 when they cannot be read.
  long voluntarySwitches(pid_t pid) const;
  // The processor time `pid` has used so far, in nanoseconds: the scheduler's
  // own tally where the kernel shows it, else user and system time in clock
  // ticks. -1 when neither can be read.
  double cpuNs(pid_t pid) const;

 private:
  TempFolder dir_;
  std::string problem_;
};

}  // namespace tovrin
