// The page's camera is tovrin-sim's: the same session, played by the page's
// session on its clock and by tovrin-sim with the preview build, gives the same
// traffic, message for message, under each camera document.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "studio/StudioSession.h"
#include "tests/support/Files.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/Process.h"
#include "tests/support/Simulator.h"
#include "tests/support/TempFolder.h"
#include "tools/sim/camera/CameraSettings.h"
#include "tools/sim/camera/Script.h"

namespace tovrin::studio {
namespace {

std::string fileText(const char* path) {
  std::string text;
  EXPECT_TRUE(readFile(path, text)) << path;
  return text;
}

// The sessions' presets, which the page and the simulator are each handed.
std::string sessionPresets() { return fileText(TOVRIN_PAGE_SESSIONS); }

std::string cameraDocument(const std::string& member) {
  return R"({"format": "tovrin-camera-settings", "version": 1, )" + member +
         R"("settings": [
    {"name": "system_mode", "value": "capture", "permission": "settable",
     "options": ["capture", "record"]},
    {"name": "osd_enable", "value": "off", "permission": "settable", "options": ["on", "off"]}]})";
}

// The script's lines come each a second or more from the one before and from
// its end, so that a few ms of lag on the desk do not reorder anything. The
// program applies a switch's preset when its click window closes, 500 ms on.
const char* const kSwitching = "wait 1000\nswitch record\nwait 1500\nswitch capture\nwait 1500\n";
const char* const kTaking = "wait 1000\nclient take\nwait 2000\nclient leave\nwait 1500\n";

struct Session {
  const char* name;
  std::string camera;  // a camera document; empty for the built-in camera
  const char* script;
  // The start of a line the traffic holds where the member takes effect, or "".
  const char* shows;
};

const Session kSessions[] = {
    {"BuiltInCamera", "", kSwitching, R"(send { "rval": -4, "msg_id": 9 })"},
    {"ModeChangeNotified", cameraDocument(R"("mode_change": "notified", )"), kSwitching, ""},
    {"ModeChangeQuiet", cameraDocument(R"("mode_change": "quiet", )"), kSwitching, ""},
    {"OptionsQueryUnknown", cameraDocument(R"("options_query": "unknown", )"), kSwitching,
     R"(send { "rval": -23, "msg_id": 9 })"},
    {"ReplyTextCompact", cameraDocument(R"("reply_text": "compact", )"), kSwitching,
     R"(send {"msg_id":257,"rval":0,"param":1})"},
    {"SessionSharingQuestion", cameraDocument(R"("session_sharing": "question", )"), kTaking,
     R"(send { "msg_id": 1793 })"},
    {"SessionSharingRefusal", cameraDocument(R"("session_sharing": "refusal", )"), kTaking,
     R"(send { "msg_id": 1793 })"},
    {"RefusedWhileTheViewfinderRuns",
     cameraDocument(R"("while_viewfinder": {"refuses": "all", "rval": -14}, )"), kSwitching,
     "refused -14, refused while the viewfinder runs: "},
    {"SecondFamily", fileText(TOVRIN_SECOND_FAMILY_CAMERA), kSwitching,
     R"(send {"msg_id":7,"type":"normal_record"})"},
    {"BusyAfterAModeSwitch", cameraDocument(R"("busy_after_mode_switch_ms": 800, )"), kSwitching,
     "refused -21, busy for 800 ms after a mode switch: "},
};

void PrintTo(const Session& session, std::ostream* os) { *os << session.name; }

// What passes between the camera and its clients, in order.
bool isTraffic(const std::string& kind) {
  return kind == "recv" || kind == "send" || kind == "refused" || kind == "client";
}

// The page's traffic over the script's length, its lines played as the page's
// buttons play them.
std::vector<std::string> onThePage(const Session& session, const std::string& folder) {
  const sim::ParsedScript script = sim::parseScript(session.script);
  EXPECT_TRUE(script.errors.empty());
  sim::CameraSettings settings = sim::defaultCameraSettings();
  std::string problem;
  if (!session.camera.empty()) {
    EXPECT_TRUE(sim::parseCameraSettings(session.camera, settings, problem)) << problem;
  }
  // The page writes its tovrin.json in the folder it runs in.
  char* const before = getcwd(nullptr, 0);
  EXPECT_EQ(chdir(folder.c_str()), 0);
  std::vector<std::string> traffic;
  {
    StudioSession page;
    page.start(sessionPresets(), sim::CameraMode::Capture, settings);
    for (const sim::ScriptCommand& command : script.commands) {
      switch (command.kind) {
        case sim::CommandKind::Wait:
          page.advance(static_cast<uint32_t>(command.ms));
          break;
        case sim::CommandKind::Switch:
          page.act(command.mode == sim::CameraMode::Record ? DeskAction::Record
                                                           : DeskAction::Capture);
          break;
        case sim::CommandKind::Client:
          page.act(DeskAction::OtherClient);
          break;
        default:
          ADD_FAILURE() << "no button plays script line " << command.lineNumber;
      }
    }
    for (uint64_t number = page.firstEvent(); number < page.nextEvent(); ++number) {
      const sim::SimEvent& event = page.event(number)->event;
      const std::string kind = sim::eventKindName(event.kind);
      if (isTraffic(kind)) traffic.push_back(kind + " " + event.text);
    }
  }
  EXPECT_EQ(chdir(before), 0);
  free(before);
  return traffic;
}

// tovrin-sim's traffic on the same script with the preview build, up to its close.
std::vector<std::string> inTheSimulator(const Session& session, const TempFolder& folder) {
  std::vector<std::string> arguments = {"--script", folder.file("session.sim"), "--config",
                                        folder.file("tovrin.json")};
  if (!session.camera.empty()) {
    EXPECT_TRUE(writeFile(folder.file("camera.json"), session.camera));
    arguments.insert(arguments.end(), {"--camera", folder.file("camera.json")});
  }
  EXPECT_TRUE(writeFile(folder.file("session.sim"), std::string(session.script) + "close\n"));
  EXPECT_TRUE(writeFile(folder.file("tovrin.json"), sessionPresets()));
  Process sim;
  if (!startSimulatorWithErrorsApart(sim, arguments)) {
    ADD_FAILURE() << "tovrin-sim did not start";
    return {};
  }
  EXPECT_TRUE(sim.waitForExit(30000)) << sim.output();
  std::vector<std::string> traffic;
  bool connected = false;
  for (const TimelineEntry& entry : parseTimeline(sim.lines())) {
    if (entry.kind == "connected") connected = true;
    if (entry.kind == "closed") break;
    if (connected && isTraffic(entry.kind)) traffic.push_back(entry.kind + " " + entry.text);
  }
  return traffic;
}

class PageAndSimulator : public testing::TestWithParam<Session> {};

TEST_P(PageAndSimulator, PlayTheSameSessionAlike) {
  REQUIRE_PRIVATE_NETWORK();
  TempFolder page;
  TempFolder desk;
  const std::vector<std::string> onPage = onThePage(GetParam(), page.path());
  const std::vector<std::string> onDesk = inTheSimulator(GetParam(), desk);
  ASSERT_FALSE(onDesk.empty());
  EXPECT_EQ(onPage, onDesk);
  const std::string shows = GetParam().shows;
  if (!shows.empty()) {
    EXPECT_TRUE(std::any_of(
        onDesk.begin(), onDesk.end(),
        [&shows](const std::string& line) { return line.compare(0, shows.size(), shows) == 0; }))
        << "no line starts with " << shows << " in " << testing::PrintToString(onDesk);
  }
}

INSTANTIATE_TEST_SUITE_P(CameraDocuments, PageAndSimulator, testing::ValuesIn(kSessions),
                         [](const testing::TestParamInfo<Session>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tovrin::studio
