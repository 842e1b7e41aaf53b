// The wait of the old loop's pace (tovrin-fixed-pace), which the benchmark sets
// the program's figures beside: it must keep that pace whatever is due, answer
// the camera's bytes and room to send as the program's wait does, and end at once
// on a stop or reload signal, or the figures compare against a loop that never was.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "platform/CameraLink.h"
#include "platform/StopFlags.h"

namespace tovrin {

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One end of a connected pair plays the program's link, the other the camera.
class FixedPaceWait : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0);
    stopRequested = 0;
    reloadRequested = 0;
  }
  void TearDown() override {
    close(ends_[0]);
    close(ends_[1]);
    stopRequested = 0;
    reloadRequested = 0;
  }
  int link() const { return ends_[0]; }
  int camera() const { return ends_[1]; }

 private:
  int ends_[2] = {-1, -1};
};

struct PaceCase {
  const char* what;
  bool cameraSent;  // bytes wait to be read
  bool toSend;
  LinkWait expected;
};

// clang-format off
const PaceCase kPaceCases[] = {
    {"nothing to read, nothing to send", false, false, LinkWait::Nothing},
    {"bytes from the camera", true, false, LinkWait::Readable},
    {"bytes from the camera and room to send", true, true, LinkWait::Readable},
    {"room to send what waits", false, true, LinkWait::Writable},
};
// clang-format on

// A second to the next due time changes nothing: 1 ms for the camera at most, then
// 500 us asleep, every pass.
TEST_F(FixedPaceWait, KeepsTheOldPaceWhateverIsDue) {
  for (const PaceCase& row : kPaceCases) {
    SCOPED_TRACE(row.what);
    if (row.cameraSent) {
      ASSERT_EQ(write(camera(), "{}", 2), 2);
    }
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(waitForCameraBytes(link(), 1000, row.toSend), row.expected);
    const double tookMs = msSince(start);
    EXPECT_GE(tookMs, row.expected == LinkWait::Nothing ? 1.4 : 0.45);
    EXPECT_LT(tookMs, 100);
    char drained[16];
    if (row.cameraSent) {
      ASSERT_EQ(read(link(), drained, sizeof drained), 2);
    }
  }
}

void raiseStop(int) { stopRequested = 1; }
void raiseReload(int) { reloadRequested = 1; }

struct SignalCase {
  const char* what;
  int signal;
  void (*handler)(int);
};

// Held off outside the wait, a signal that lands between two waits stays pending
// and cuts the next one short at once, as it does the program's own wait.
TEST_F(FixedPaceWait, ASignalBetweenTwoWaitsEndsTheNextAtOnce) {
  const SignalCase kSignals[] = {
      {"stop", SIGTERM, raiseStop},
      {"reload", SIGHUP, raiseReload},
  };
  for (const SignalCase& row : kSignals) {
    SCOPED_TRACE(row.what);
    struct sigaction action {};
    action.sa_handler = row.handler;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(row.signal, &action, nullptr), 0);
    // The first wait holds the signals off.
    ASSERT_EQ(waitForCameraBytes(link(), 1000, false), LinkWait::Nothing);
    ASSERT_EQ(pthread_kill(pthread_self(), row.signal), 0);
    EXPECT_EQ(stopRequested + reloadRequested, 0) << "the signal came through outside a wait";
    EXPECT_EQ(waitForCameraBytes(link(), 1000, false), LinkWait::Interrupted);
    EXPECT_EQ(stopRequested + reloadRequested, 1);
    stopRequested = 0;
    reloadRequested = 0;
  }
}

TEST_F(FixedPaceWait, ARaisedFlagEndsTheWaitBeforeItBegins) {
  stopRequested = 1;
  EXPECT_EQ(waitForCameraBytes(link(), 1000, false), LinkWait::Interrupted);
}

}  // namespace

}  // namespace tovrin
