#pragma once

#include <string>

namespace tovrin {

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

// Only the network half: a network namespace of this process's own with loopback
// up, for tests whose children must see the real /proc (LeakSanitizer looks for
// them there). May be called again, for a fresh namespace. Returns why not, or "".
std::string enterPrivateNetwork();

// Why the private world could not be entered; empty when it was.
const std::string& privateWorldProblem();

// Makes /proc/ambarella an empty folder again, so a test starts with no GPIO file
// whatever an earlier test in the same process left. Returns a problem text, or
// "" when the world is ready.
std::string preparePrivateWorldForTest();

// Whether a world that cannot be made fails the test instead of skipping it: when
// the suite runs as root or with CI set, where it should be possible, so that a
// broken set-up cannot pass as a suite of skipped tests.
bool privateWorldRequired();

// Fails or skips the test, as privateWorldRequired() says, giving `problem`.
#define STOP_WITHOUT_PRIVATE_WORLD(problem)                    \
  do {                                                         \
    if (::tovrin::privateWorldRequired()) FAIL() << (problem); \
    GTEST_SKIP() << (problem);                                 \
  } while (false)

// Every end-to-end test starts with this: it stops when there is no private
// world to run the program in.
#define REQUIRE_PRIVATE_WORLD()                                          \
  do {                                                                   \
    const std::string problem_ = ::tovrin::preparePrivateWorldForTest(); \
    if (!problem_.empty()) STOP_WITHOUT_PRIVATE_WORLD(problem_);         \
  } while (false)

// Tests that need only the network half start with this.
#define REQUIRE_PRIVATE_NETWORK()                                 \
  do {                                                            \
    const std::string problem_ = ::tovrin::enterPrivateNetwork(); \
    if (!problem_.empty()) STOP_WITHOUT_PRIVATE_WORLD(problem_);  \
  } while (false)

}  // namespace tovrin
