#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/cases/CameraStreamCase.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tovrin::silenceStdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovrin::abortOnProblem(tovrin::runCameraStreamCase(data, size));
  return 0;
}
