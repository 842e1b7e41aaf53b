#pragma once

#include <string>

// The program talks to a fixed port and writes a fixed GPIO path, so every test
// process gets a world of its own: a network namespace holding only loopback, and
// a mount namespace whose /proc is a tmpfs of links into a fresh proc, with a
// writable /proc/ambarella beside them.

// The GPIO control file the program writes, inside that private /proc.
constexpr const char* kGpioPath = "/proc/ambarella/gpio";
constexpr const char* kGpioFolder = "/proc/ambarella";

// Enters the private world. Called once from main, before any test runs; false,
// with the reason kept for privateWorldProblem(), when it cannot be done (not
// root, or namespaces refused).
bool enterPrivateWorld();

// Why the private world could not be entered; empty when it was.
const std::string& privateWorldProblem();

// Makes /proc/ambarella an empty folder again, so a test starts with no GPIO file
// whatever an earlier test in the same process left. Returns a problem text, or
// "" when the world is ready.
std::string preparePrivateWorldForTest();

// Every end-to-end test starts with this: it skips when there is no private
// world to run the program in.
#define REQUIRE_PRIVATE_WORLD()                                      \
  do {                                                               \
    const std::string problem_ = preparePrivateWorldForTest();       \
    if (!problem_.empty()) GTEST_SKIP() << problem_;                 \
  } while (false)
