// The one-instance lock: against a process of another user that holds its name,
// and beside the desk preview, which has a lock of its own.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/PrivateWorld.h"
#include "tests/support/Process.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"

namespace tovrin {

namespace {

// A process of another user that holds the lock's name, as any local process
// may: the program still refuses to start, as it cannot tell it from a tovrin
// of another user, but it names who holds the name instead of blaming a tovrin.
struct Squatter {
  const char* name;
  bool listens;  // as a tovrin's lock does; else it only binds the name
};

class LockSquatter : public ::testing::TestWithParam<Squatter> {};

TEST_P(LockSquatter, IsNamedInTheRefusal) {
  // The abstract namespace is the network namespace's; the real /proc shows
  // the squatter's executable.
  REQUIRE_PRIVATE_NETWORK();
  const uid_t nobody = 65534;
  Process squatter;
  ASSERT_TRUE(squatter.startFunction([] {
    if (setgid(nobody) != 0 || setuid(nobody) != 0) return;
    const int held = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "tovrin-camera-program";
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const socklen_t length = offsetof(sockaddr_un, sun_path) + 1 + name.size();
    if (bind(held, reinterpret_cast<const sockaddr*>(&address), length) != 0) return;
    if (GetParam().listens) listen(held, 4);
    std::cout << "holding" << std::endl;
    pause();
  }));
  ASSERT_TRUE(squatter.waitForLine("holding", scaledMs(5000))) << squatter.output();

  ProgramRun run;
  ASSERT_TRUE(ProgramStart().config(sampleConfig()).in(run));
  ASSERT_TRUE(run.program.waitForExit(scaledMs(5000))) << run.program.output();
  EXPECT_EQ(run.program.exitCode(), 1) << run.program.output();
  char self[4096];
  const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self);
  ASSERT_GT(selfLength, 0);
  const std::string held =
      "tovrin: the name tovrin-camera-program that one tovrin at a time holds is held by ";
  const std::string expected =
      GetParam().listens
          ? held + "process " + std::to_string(squatter.pid()) + ", " +
                std::string(self, static_cast<std::size_t>(selfLength)) + ", of user 65534"
          : held + "a process that does not say which (an older tovrin, or another program)";
  EXPECT_EQ(run.program.lines(),
            std::vector<std::string>{expected + "; this one exits unconnected"});
}

INSTANTIATE_TEST_SUITE_P(OfAnotherUser, LockSquatter,
                         ::testing::Values(Squatter{"Listening", true},
                                           Squatter{"OnlyBound", false}),
                         [](const ::testing::TestParamInfo<Squatter>& info) {
                           return std::string(info.param.name);
                         });

// A preview running against a camera (the simulator's, on the desk) leaves the
// camera program free to start, a camera build under emulation too: the preview
// is the desk's own program, run as it is.
TEST(InstanceLock, APreviewRunningHoldsNoLockOfTheCameraProgram) {
  REQUIRE_PRIVATE_NETWORK();
  ProgramRun preview;
  ASSERT_TRUE(ProgramStart()
                  .copyOf(previewExe(), "tovrin-preview")
                  .runner({})
                  .config(sampleConfig())
                  .handPlayedCamera()
                  .in(preview));
  ProgramRun camera;
  ASSERT_TRUE(ProgramStart().config(sampleConfig()).in(camera));
  ASSERT_TRUE(camera.program.waitForExit(scaledMs(5000))) << camera.program.output();
  // It ran: nothing listens any more, so it could not connect.
  EXPECT_TRUE(camera.program.exitedWith(0)) << camera.program.output();
  EXPECT_TRUE(camera.program.waitForLine("ERROR connecting", 0)) << camera.program.output();
  EXPECT_FALSE(preview.program.exited()) << preview.program.output();
}

}  // namespace

}  // namespace tovrin
