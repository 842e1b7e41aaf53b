// What long messages leave resident in the program: once the camera's largest
// message is handled, the memory goes back to what the program held idle; and
// presets of long messages for a camera that reads slowly or not at all keep
// the program within a few MiB of idle, however often they are switched.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "tests/support/Files.h"
#include "tests/support/FreshProc.h"
#include "tests/support/LoopbackPair.h"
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

// Three presets of record mode: a still one the session starts with, then two,
// "A" and "B", that each send one message of `bytes`, of the type of the
// preset's name and `edition`.
std::string longPresetsConfig(std::size_t bytes, const std::string& edition) {
  std::string presets = R"({ "name": "still" })";
  for (const char* name : {"A", "B"}) {
    presets += std::string(R"(, { "name": ")") + name +
               R"(", "messages": [ { "msg_id": 2, "type": ")" + name + edition +
               R"(", "param": ")" + std::string(bytes, 'x') + "\" } ] }";
  }
  return R"({ "record": { "modes": [ )" + presets + " ] } }\n";
}

// The preset the last "Switching record to: " names, whose LEDs play.
std::string lastSwitchedTo(const Process& program) {
  const std::string prefix = "Switching record to: ";
  std::string name;
  for (const std::string& line : program.lines()) {
    if (line.compare(0, prefix.size(), prefix) == 0) name = line.substr(prefix.size());
  }
  return name;
}

// The type of the last message the camera received whole.
std::string lastTypeReceived(const std::string& received) {
  const std::string type = R"("type" : ")";
  const std::size_t end = received.rfind('}');
  const std::size_t at = end == std::string::npos ? end : received.rfind(type, end);
  if (at == std::string::npos) return "";
  const std::size_t from = at + type.size();
  return received.substr(from, received.find('"', from) - from);
}

struct SlowCamera {
  const char* name;
  // What the camera reads a second while the switches come; 0: nothing.
  std::size_t bytesPerSecond;
};

class LongPresets : public ::testing::TestWithParam<SlowCamera> {};

// 100 double switches between presets of a mebibyte's message each, for a camera
// that takes them slowly or not at all, then a reload that changes what they
// send: the program's memory stays within a few MiB of what it held idle, and
// once the camera reads everything, the last message it got is the reloaded
// one of the preset whose LEDs the program shows.
TEST_P(LongPresets, SwitchedOftenForACameraThatDoesNotKeepUpStayWithinAFewMiB) {
  REQUIRE_PRIVATE_WORLD();
  if (kSanitizedBuild) GTEST_SKIP() << "the sanitizer keeps freed memory for itself";
  FreshProc proc;
  if (!proc.problem().empty()) STOP_WITHOUT_PRIVATE_WORLD(proc.problem());
  const std::size_t longest = 1024 * 1024;
  // Two thirds of them apply a long preset: some 67 MiB sent in all.
  const int kDoubleSwitches = 100;
  // What the program may hold past idle: the one largest message, the bound on
  // what waits (4 MiB) and a MiB for the copies a send makes on its way.
  const long mostAboveIdleKiB = (longest + 5 * 1024 * 1024) / 1024;

  ProgramRun run;
  ASSERT_TRUE(ProgramStart().config(longPresetsConfig(longest, "")).handPlayedCamera(4096).in(run));
  const std::string grant = R"({"msg_id":257,"rval":0,"param":1})";
  ASSERT_TRUE(writeAll(run.camera, grant));
  ASSERT_TRUE(readUntilSeen(run.camera, "\"system_mode\"", scaledMs(5000)));
  ASSERT_TRUE(
      writeAll(run.camera, R"({"msg_id":1,"rval":0,"type":"system_mode","param":"record"})"));
  ASSERT_TRUE(run.program.waitForLine("Switching record to: still", scaledMs(5000)))
      << describeRun(run);
  std::this_thread::sleep_for(std::chrono::milliseconds(scaledMs(300)));
  const long idle = residentKiB(proc, run.program.pid());
  ASSERT_GT(idle, 0) << "cannot read the program's status";

  std::atomic<bool> switching{true};
  std::string received;
  std::thread camera([&] {
    if (GetParam().bytesPerSecond == 0) return;
    // A read every 10 ms of what the pace allows.
    std::string chunk(GetParam().bytesPerSecond / 100, '\0');
    while (switching) {
      const ssize_t got = recv(run.camera, &chunk[0], chunk.size(), MSG_DONTWAIT);
      if (got > 0) received.append(chunk, 0, static_cast<std::size_t>(got));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  long peak = idle;
  const std::string flip = R"({"msg_id":7,"type":"switch_to_rec_mode"})";
  for (int n = 0; n < kDoubleSwitches; ++n) {
    EXPECT_TRUE(writeAll(run.camera, flip + flip));
    std::this_thread::sleep_for(std::chrono::milliseconds(scaledMs(30)));
    peak = std::max(peak, residentKiB(proc, run.program.pid()));
  }
  // Past the last double switch's window, with the camera still behind, the
  // current preset is applied again from a new file.
  std::this_thread::sleep_for(std::chrono::milliseconds(scaledMs(700)));
  writeFile(run.dir.file("tovrin.json"), longPresetsConfig(longest, " reloaded"));
  run.program.sendSignal(SIGHUP);
  EXPECT_TRUE(run.program.waitForLine("Reloading the configuration", scaledMs(2000)));
  std::this_thread::sleep_for(std::chrono::milliseconds(scaledMs(300)));
  peak = std::max(peak, residentKiB(proc, run.program.pid()));
  switching = false;
  camera.join();
  std::cout << GetParam().name << ": resident KiB idle " << idle << ", at most " << peak << " over "
            << kDoubleSwitches << " double switches" << std::endl;
  RecordProperty("idle_kib", std::to_string(idle));
  RecordProperty("peak_kib", std::to_string(peak));
  EXPECT_LE(peak, idle + mostAboveIdleKiB) << "resident KiB, idle " << idle;

  // The camera reads all that is left.
  received += readUntilQuiet(run.camera, scaledMs(1000));
  const std::string shown = lastSwitchedTo(run.program);
  ASSERT_TRUE(shown == "A" || shown == "B") << "switched last to \"" << shown << "\"";
  EXPECT_EQ(lastTypeReceived(received), shown + " reloaded")
      << "the camera's last setting is not the one of the preset whose LEDs show; it got "
      << received.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Camera, LongPresets,
                         ::testing::Values(SlowCamera{"StoppedReading", 0},
                                           SlowCamera{"ReadsSlowly", 1600 * 1000}),
                         [](const ::testing::TestParamInfo<SlowCamera>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

}  // namespace tovrin
