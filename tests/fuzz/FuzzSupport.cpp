#include "tests/fuzz/FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace tovrin {

void silenceStdout() {
  // A stream in a failed state skips every output, saving the cost of writing
  // lines that nobody reads; the descriptor goes to /dev/null for anything else.
  std::cout.setstate(std::ios::badbit);
  const int devNull = open("/dev/null", O_WRONLY);
  if (devNull >= 0) {
    dup2(devNull, STDOUT_FILENO);
    close(devNull);
  }
}

void abortOnProblem(const std::string& problem) {
  if (problem.empty()) return;
  std::fprintf(stderr, "fuzz case failed: %s\n", problem.c_str());
  std::abort();
}

}  // namespace tovrin
