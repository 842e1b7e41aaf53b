#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/cases/CheckerCase.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tovrin::silenceStdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovrin::abortOnProblem(tovrin::runCheckerCase(data, size));
  return 0;
}
