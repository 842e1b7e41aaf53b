# Sanitizer flags for the whole build (TOVRIN_SANITIZE), and the coverage
# instrumentation the fuzzers need (TOVRIN_BUILD_FUZZERS). Included before any
# target is defined, so the program, the tools and the tests all get them.

set(TOVRIN_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

if(TOVRIN_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TOVRIN_BUILD_FUZZERS needs clang (-DCMAKE_CXX_COMPILER=clang++); "
                        "libFuzzer's runtime comes with Debian's libclang-rt-14-dev")
  endif()
  # Everything the fuzzers reach is instrumented for coverage; only the fuzz
  # targets themselves link libFuzzer's main (tests/fuzz).
  add_compile_options(-fsanitize=fuzzer-no-link ${TOVRIN_SANITIZER_FLAGS})
  add_link_options(${TOVRIN_SANITIZER_FLAGS})
elseif(TOVRIN_SANITIZE)
  add_compile_options(${TOVRIN_SANITIZER_FLAGS})
  add_link_options(${TOVRIN_SANITIZER_FLAGS})
endif()
