#include <gtest/gtest.h>

#include "tests/support/PrivateWorld.h"

// Enters the private world before any test runs. Each test is its own process
// under CTest, so each gets its own network and /proc; when the world cannot be
// entered, every test fails with the reason (as root or in CI) or skips.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (CTest's discovery) needs no world of its own.
  if (!GTEST_FLAG_GET(list_tests)) tovrin::enterPrivateWorld();
  return RUN_ALL_TESTS();
}
