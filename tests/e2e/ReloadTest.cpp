// SIGHUP reloads tovrin.json from beside the program: the camera gets the current
// preset from the new file at once, the preset indices stay where they still fit,
// and a file that does not load leaves the last good one in force.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/Handshake.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"
#include "tests/support/TempFolder.h"

namespace tovrin {

namespace {

// Presets that each send one message naming them.
std::string presetList(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ",\n";
    text += R"({ "name": ")" + name +
            R"(", "messages": [ { "msg_id": 2, "type": "preset", "param": ")" + name + "\" } ] }";
  }
  return text;
}

// A configuration of such presets, with a section for a third mode when `other`
// names one.
std::string presetsConfig(const std::vector<std::string>& record,
                          const std::vector<std::string>& capture = {"photo"},
                          const std::string& other = "",
                          const std::vector<std::string>& otherPresets = {}) {
  std::string text = "// presets\n{ \"record\": { \"modes\": [\n" + presetList(record) +
                     "\n] },\n  \"capture\": { \"modes\": [\n" + presetList(capture) + "\n] }";
  if (!other.empty()) {
    text += ",\n  \"" + other + "\": { \"modes\": [\n" + presetList(otherPresets) + "\n] }";
  }
  return text + " }\n";
}

std::string presetWire(const std::string& name, int token) {
  return R"({   "msg_id" : 2,   "param" : ")" + name + R"(",   "token" : )" +
         std::to_string(token) + R"(,   "type" : "preset"})";
}

struct ReloadCase {
  const char* name;
  std::vector<std::string> before;   // the record presets at start
  bool stepFirst;                    // a double switch steps to the second first
  std::vector<std::string> after;    // the record presets of the new file
  std::vector<std::string> applied;  // what the camera receives, in order
};

void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

class ReloadedFile : public ::testing::TestWithParam<ReloadCase> {};

TEST_P(ReloadedFile, TheCurrentPresetIsAppliedFromTheNewFile) {
  REQUIRE_PRIVATE_WORLD();
  const ReloadCase& c = GetParam();
  ProgramRun session;
  ASSERT_TRUE(
      ProgramStart()
          .config(presetsConfig(c.before))
          .simulator(c.stepFirst ? "wait 300\ndouble\nwait 20000\nclose\n" : "wait 20000\nclose\n",
                     {"--mode", "record"})
          .in(session));
  const std::string lastBefore = c.stepFirst ? c.before[1] : c.before[0];
  ASSERT_TRUE(waitForReceived(session.sim, "\"" + lastBefore + "\"", scaledMs(5000)))
      << describeRun(session);

  ASSERT_TRUE(writeFile(session.dir.file("tovrin.json"), presetsConfig(c.after)));
  session.program.sendSignal(SIGHUP);
  ASSERT_TRUE(waitForReceived(session.sim, "\"" + c.applied.back() + "\"", scaledMs(5000)))
      << describeRun(session);
  session.program.sendSignal(SIGTERM);
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << session.program.statusText();

  const std::vector<std::string> received = textsOf(entriesOfKind(session.timeline(), "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 1, opening)) << describeRun(session);
  std::vector<std::string> expected;
  for (const std::string& name : c.applied) expected.push_back(presetWire(name, opening.token));
  EXPECT_EQ(afterHandshake(received, opening), expected) << describeRun(session);
  const std::vector<std::string> lines = session.program.lines();
  EXPECT_TRUE(containsInOrder(lines, {"Reloading the configuration", "SUCCESS",
                                      "Switching record to: " + c.applied.back()}))
      << describeRun(session);
  EXPECT_EQ(countOf(lines, "SUCCESS"), 2) << describeRun(session);
}

INSTANTIATE_TEST_SUITE_P(
    Reloads, ReloadedFile,
    ::testing::Values(
        ReloadCase{"ChangedFile", {"video"}, false, {"night"}, {"video", "night"}},
        ReloadCase{"IndexStillInRange", {"r0", "r1", "r2"}, true, {"n0", "n1"}, {"r0", "r1", "n1"}},
        ReloadCase{"IndexOutOfRange", {"r0", "r1", "r2"}, true, {"n0"}, {"r0", "r1", "n0"}}),
    [](const ::testing::TestParamInfo<ReloadCase>& info) { return std::string(info.param.name); });

// Record's index is record's own: a reload while the camera reports a mode with a
// shorter list leaves it alone, and the next switch to record applies the preset
// it was at.
TEST(Reload, AThirdModeLeavesRecordsIndexAlone) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun session;
  const std::string config = presetsConfig({"r0", "r1", "r2"}, {"photo"}, "timelapse", {"t0"});
  ASSERT_TRUE(
      ProgramStart()
          .config(config)
          .simulator("wait 300\ndouble\nwait 700\ndouble\nwait 700\n"
                     R"(send {"rval":0,"msg_id":1,"type":"system_mode","param":"timelapse"})"
                     "\nwait 3000\nswitch record\nwait 1500\nclose\n",
                     {"--mode", "record"})
          .in(session));
  ASSERT_TRUE(waitForReceived(session.sim, "\"r2\"", scaledMs(5000))) << describeRun(session);
  ASSERT_TRUE(session.program.waitForLine(
      [](const std::string& line) {
        return line.find(R"("param" : "timelapse")") != std::string::npos;
      },
      scaledMs(5000)))
      << describeRun(session);
  // The unchanged file.
  session.program.sendSignal(SIGHUP);
  ASSERT_TRUE(session.program.waitForLine("Reloading the configuration", scaledMs(1000)))
      << describeRun(session);
  // The camera closes the connection once the single switch's preset is in.
  ASSERT_TRUE(finishRun(session, scaledMs(10000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << session.program.statusText();

  const std::vector<std::string> lines = session.program.lines();
  EXPECT_TRUE(containsInOrder(lines, {"Reloading the configuration", "SUCCESS", "single click!",
                                      "Switching record to: r2"}))
      << describeRun(session);
  // Timelapse has no third preset: the reload there applied nothing.
  EXPECT_EQ(countOf(lines, "Switching timelapse to: t0"), 0) << describeRun(session);
  const std::vector<std::string> received = textsOf(entriesOfKind(session.timeline(), "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 1, opening)) << describeRun(session);
  EXPECT_EQ(
      afterHandshake(received, opening),
      (std::vector<std::string>{presetWire("r0", opening.token), presetWire("r1", opening.token),
                                presetWire("r2", opening.token), presetWire("r2", opening.token)}))
      << describeRun(session);
}

// A card mounted on a folder for as long as it lives, unmounted lazily at the end.
class CardMount {
 public:
  explicit CardMount(std::string at) : at_(std::move(at)) {}
  ~CardMount() { detach(); }
  CardMount(const CardMount&) = delete;
  CardMount& operator=(const CardMount&) = delete;

  // Mounts `card` there; "" or why not.
  std::string attach(const std::string& card) {
    if (mount(card.c_str(), at_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return "bind mount onto " + at_ + ": " + std::strerror(errno);
    }
    mounted_ = true;
    return "";
  }
  // As the camera does when the card is pulled or shared over USB: the mount goes
  // at once, and what still runs from it keeps running.
  void detach() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

 private:
  std::string at_;
  bool mounted_ = false;
};

// After the card was unmounted and mounted again, the program's own path names a
// file in the detached mount; a reload still reads the file on the card.
TEST(Reload, AfterTheCardWasMountedAgainTheFileOnTheCardIsRead) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun session;
  TempFolder card;
  ASSERT_FALSE(installProgram(card, presetsConfig({"video"})).empty());
  const std::string mountPoint = session.dir.file("card");
  ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0) << std::strerror(errno);
  CardMount mounted(mountPoint);
  const std::string attached = mounted.attach(card.path());
  if (!attached.empty()) STOP_WITHOUT_PRIVATE_WORLD(attached);
  ASSERT_TRUE(ProgramStart()
                  .installed(mountPoint + "/tovrin")
                  .simulator("wait 20000\nclose\n", {"--mode", "record"})
                  .in(session));
  ASSERT_TRUE(waitForReceived(session.sim, "\"video\"", scaledMs(5000))) << describeRun(session);

  mounted.detach();
  ASSERT_EQ(mounted.attach(card.path()), "");
  ASSERT_TRUE(writeFile(card.file("tovrin.json"), presetsConfig({"night"})));
  session.program.sendSignal(SIGHUP);
  ASSERT_TRUE(waitForReceived(session.sim, "\"night\"", scaledMs(5000))) << describeRun(session);
  session.program.sendSignal(SIGTERM);
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << session.program.statusText();
  EXPECT_TRUE(containsInOrder(session.program.lines(), {"Reloading the configuration", "SUCCESS",
                                                        "Switching record to: night"}))
      << describeRun(session);
}

// A file that does not load leaves the last good one in force: the next single
// switch applies a preset from it.
TEST(Reload, ABrokenFileKeepsTheConfigurationLoadedBefore) {
  REQUIRE_PRIVATE_WORLD();
  ProgramRun session;
  ASSERT_TRUE(ProgramStart()
                  .config(presetsConfig({"video"}, {"photo"}))
                  .simulator("wait 1500\nswitch capture\nwait 20000\nclose\n", {"--mode", "record"})
                  .in(session));
  ASSERT_TRUE(waitForReceived(session.sim, "\"video\"", scaledMs(5000))) << describeRun(session);

  // Cut off mid-way, as a file still being copied onto the card.
  const std::string whole = presetsConfig({"broken"});
  ASSERT_TRUE(writeFile(session.dir.file("tovrin.json"), whole.substr(0, whole.size() / 2)));
  session.program.sendSignal(SIGHUP);
  ASSERT_TRUE(session.program.waitForLine("Kept the configuration loaded before", scaledMs(1000)))
      << describeRun(session);
  ASSERT_TRUE(waitForReceived(session.sim, "\"photo\"", scaledMs(5000))) << describeRun(session);
  session.program.sendSignal(SIGTERM);
  ASSERT_TRUE(finishRun(session, scaledMs(5000)));
  EXPECT_TRUE(session.program.exitedWith(0)) << session.program.statusText();

  const std::vector<std::string> lines = session.program.lines();
  EXPECT_TRUE(containsInOrder(lines, {"Reloading the configuration",
                                      "ERROR LOADING: ", "Kept the configuration loaded before",
                                      "single click!", "Switching capture to: photo"}))
      << describeRun(session);
  // Nothing was applied from the broken file, not even what could be read of it.
  EXPECT_EQ(countOf(lines, "Switching record to: broken"), 0) << describeRun(session);
  const std::vector<std::string> received = textsOf(entriesOfKind(session.timeline(), "recv"));
  Handshake opening;
  ASSERT_TRUE(readHandshake(received, 1, opening)) << describeRun(session);
  EXPECT_EQ(afterHandshake(received, opening),
            (std::vector<std::string>{presetWire("video", opening.token),
                                      presetWire("photo", opening.token)}))
      << describeRun(session);
}

}  // namespace

}  // namespace tovrin
