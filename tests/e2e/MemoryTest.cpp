// What a burst of the camera's largest message leaves resident in the program:
// once it is handled, the memory goes back to what the program held idle.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "tests/support/FreshProc.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"

namespace tovrin {

namespace {

// How much more than idle the program may keep after the burst.
constexpr long kMostKeptKiB = 64;

// Resident KiB of process `pid`, summed over its mappings: exact, where the
// status file's figure may lag by some pages. Under emulation the process is
// qemu with the program in mappings of its own, and qemu's own heap (its
// "[heap]"; the program's is a mapping qemu makes) is left out: it grows with
// qemu's bookkeeping of the pages the program maps, 50 to 100 KB for the
// burst's, which a camera has none of.
// -1 when it cannot be read.
long residentKiB(const FreshProc& proc, pid_t pid) {
  std::ifstream smaps(proc.entryOf(pid, "smaps"));
  if (!smaps) return -1;
  long total = 0;
  bool counted = true;
  std::string line;
  while (std::getline(smaps, line)) {
    // A mapping starts with its address range, "start-end perms ...", and ends
    // with its name: its fields ("Rss:      4 kB") follow.
    const std::size_t range = line.find_first_not_of("0123456789abcdef-");
    if (range != std::string::npos && range > 0 && line[range] == ' ') {
      const std::string name = " [heap]";
      counted = !(underEmulation() && line.size() >= name.size() &&
                  line.compare(line.size() - name.size(), name.size(), name) == 0);
    } else if (counted && line.compare(0, 4, "Rss:") == 0) {
      total += std::stol(line.substr(4));
    }
  }
  return total;
}

// A script line sending a message of `bytes` bytes, most of it one string.
std::string sendLong(const std::string& type, std::size_t bytes) {
  const std::string head = R"({"msg_id":2,"type":")" + type + R"(","param":")";
  return "send " + head + std::string(bytes - head.size() - 2, 'x') + "\"}\n";
}

std::string sendMarker(const std::string& type) {
  return R"(send {"msg_id":7,"type":")" + type + "\"}\n";
}

// True once the program has logged the message of this marker type.
::testing::AssertionResult waitForHandled(Process& program, const std::string& type,
                                          int timeoutMs) {
  const std::string quoted = "\"" + type + "\"";
  if (program.waitForLine(
          [&](const std::string& line) { return line.find(quoted) != std::string::npos; },
          timeoutMs)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the program never handled " << quoted;
}

TEST(Memory, AfterAMessageOfAMebibyteResidentMemoryComesBackToTheIdleFigure) {
  REQUIRE_PRIVATE_WORLD();
  if (kSanitizedBuild) GTEST_SKIP() << "the sanitizer keeps freed memory for itself";
  FreshProc proc;
  if (!proc.problem().empty()) STOP_WITHOUT_PRIVATE_WORLD(proc.problem());

  // As long as the longest message the program reads, so that it is read, not dropped.
  const std::size_t burst = 1024 * 1024;
  // The same paths run first with a smaller long message, so that what qemu
  // translates for them the first time counts in the idle figure, not after.
  std::string script = "wait 300\n";
  for (int i = 0; i < 3; ++i) script += sendMarker("warming");
  script += sendLong("warming_long", burst / 4);
  script += sendMarker("warmed");
  script += "wait " + std::to_string(scaledMs(1500)) + "\n";
  script += sendLong("burst", burst);
  script += sendMarker("burst_handled");
  script += "wait " + std::to_string(scaledMs(3000)) + "\nclose\n";

  ProgramRun session;
  ASSERT_TRUE(ProgramStart().config("{}").simulator(script).in(session));
  const pid_t pid = session.program.pid();
  ASSERT_TRUE(waitForHandled(session.program, "warmed", scaledMs(5000))) << describeRun(session);
  std::this_thread::sleep_for(std::chrono::milliseconds(scaledMs(300)));
  const long idle = residentKiB(proc, pid);
  ASSERT_GT(idle, 0) << "cannot read the program's status";

  // Read whole, not dropped for its length, and done with.
  ASSERT_TRUE(waitForHandled(session.program, "burst", scaledMs(5000))) << describeRun(session);
  ASSERT_TRUE(waitForHandled(session.program, "burst_handled", scaledMs(5000)))
      << describeRun(session);
  const long rightAfter = residentKiB(proc, pid);
  // Given back within a moment: polled, as the next loop pass may give it back.
  long settled = rightAfter;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(scaledMs(2000));
  while (settled > idle + kMostKeptKiB && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    settled = residentKiB(proc, pid);
  }
  std::cout << "resident KiB: idle " << idle << ", right after the burst " << rightAfter
            << ", settled " << settled << std::endl;
  RecordProperty("idle_kib", std::to_string(idle));
  RecordProperty("settled_kib", std::to_string(settled));
  EXPECT_LE(settled, idle + kMostKeptKiB) << "resident KiB after the burst, idle " << idle;

  ASSERT_TRUE(finishRun(session, scaledMs(10000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << session.program.statusText();
}

}  // namespace

}  // namespace tovrin
