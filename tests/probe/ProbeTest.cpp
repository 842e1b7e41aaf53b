// tovrin-probe, the real executable, against a camera played from a settings
// table on 127.0.0.1:7878 in the test's private network: the document it prints,
// what it sends, and each way the camera can fail it.
#include <gtest/gtest.h>
#include <json/value.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/support/FakeCamera.h"
#include "tests/support/Files.h"
#include "tests/support/PrivateWorld.h"
#include "tests/support/Process.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/Simulator.h"
#include "tests/support/TempFolder.h"
#include "tools/settings/SettingsDocument.h"
#include "util/Utf8.h"
#include "util/Version.h"

namespace tovrin {

namespace {

// TOVRIN_PROBE_EXE names a camera build, run through TOVRIN_RUNNER as the
// program is.
std::vector<std::string> probeCommand(const std::vector<std::string>& args = {}) {
  const char* exe = std::getenv("TOVRIN_PROBE_EXE");
  std::vector<std::string> command = commandFor(exe && *exe ? exe : TOVRIN_PROBE_DEFAULT_EXE);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

struct ProbeRun {
  int exitCode = -1;
  std::string out;
  std::string errors;
  std::chrono::milliseconds took{0};
};

ProbeRun runProbe(const std::vector<std::string>& args = {}) {
  Process probe;
  probe.keepErrorsApart();
  const auto start = std::chrono::steady_clock::now();
  ProbeRun run;
  if (!probe.start(probeCommand(args))) {
    ADD_FAILURE() << "cannot start " << probeCommand()[0];
    return run;
  }
  EXPECT_TRUE(probe.waitForExit(scaledMs(30000))) << "the probe did not end by itself";
  run.took = std::chrono::duration_cast<std::chrono::milliseconds>(probe.exitedAt() - start);
  run.exitCode = probe.exitCode();
  run.out = probe.text();
  run.errors = probe.errors();
  return run;
}

// A camera of the test's own: a read-only setting, an empty option list, a value
// with characters that need escaping.
std::vector<settings::CameraSetting> ownTable() {
  return {
      {"system_mode", "record", false, {"capture", "record"}},
      {"video_resolution",
       "1280x720 120P 16:9",
       false,
       {"1920x1080 60P 16:9", "1280x720 120P 16:9"}},
      {"serial_number", "A\"1\\2", true, {}},
      {"camera_clock", "2026-12-25 16:00:00", false, {}, false, true},
  };
}

std::string describe(const std::vector<settings::CameraSetting>& settings) {
  std::string out;
  for (const settings::CameraSetting& s : settings) {
    out += s.name + "=" + s.value + (s.readOnly ? " readonly [" : " settable [");
    for (const std::string& option : s.options) out += option + ";";
    out += "]";
    if (s.optionsUnknown) out += " options unknown";
    if (s.freeText) out += " free text";
    out += "\n";
  }
  return out;
}

FakeCameraManner framed(bool spaced, bool notifications, bool split) {
  FakeCameraManner manner;
  manner.spaced = spaced;
  manner.notifications = notifications;
  manner.split = split;
  return manner;
}

FakeCameraManner refusingSessions() {
  FakeCameraManner manner;
  manner.refuseSession = true;
  return manner;
}

FakeCameraManner answeringOnly(int count, FakeCameraManner manner) {
  manner.answerCount = count;
  return manner;
}

// A camera that writes `before` and `after` around its reply to msg_id `msgId`
// (and, for 9, only to the one asking about `param`).
FakeCameraManner around(int msgId, const std::string& param, const std::string& before,
                        const std::string& after) {
  FakeCameraManner manner;
  manner.rewrite = [=](const Json::Value& request, const std::string& reply) {
    const bool match = request["msg_id"].asInt() == msgId &&
                       (param.empty() || request["param"].asString() == param);
    return match ? before + reply + after : reply;
  };
  return manner;
}

// Against the test camera answering in `manner`, the probe writes the camera's
// own table with its second setting read as `entry`.
void expectDocumentWithSecondEntry(const FakeCameraManner& manner,
                                   const settings::CameraSetting& entry) {
  FakeCamera camera(ownTable(), manner);
  ASSERT_TRUE(camera.listening());
  const ProbeRun run = runProbe();
  ASSERT_EQ(0, run.exitCode) << run.errors;
  std::vector<settings::CameraSetting> read;
  std::string problem;
  ASSERT_TRUE(settings::readSettingsDocument(run.out, read, problem)) << problem;
  std::vector<settings::CameraSetting> expected = ownTable();
  expected[1] = entry;
  EXPECT_EQ(describe(expected), describe(read)) << run.out;
}

struct MannerCase {
  const char* name;
  FakeCameraManner manner;
};

class ProbeAnswered : public ::testing::TestWithParam<MannerCase> {};

TEST_P(ProbeAnswered, PrintsTheCamerasTableAndAsksOnlyWhatChangesNothing) {
  REQUIRE_PRIVATE_WORLD();
  const std::vector<settings::CameraSetting> table = ownTable();
  FakeCamera camera(table, GetParam().manner);
  ASSERT_TRUE(camera.listening());
  const ProbeRun run = runProbe();
  ASSERT_EQ(0, run.exitCode) << run.errors;
  EXPECT_EQ("", run.errors);

  std::vector<settings::CameraSetting> read;
  std::string problem;
  ASSERT_TRUE(settings::readSettingsDocument(run.out, read, problem)) << problem << "\n" << run.out;
  EXPECT_EQ(describe(table), describe(read)) << run.out;

  // A session, all settings, each setting's options in the camera's order, the
  // session's end: each with the granted token, nothing else.
  const std::vector<Json::Value> requests = camera.requests();
  std::vector<std::string> asked;
  for (const Json::Value& r : requests) {
    std::string line =
        std::to_string(r["msg_id"].asInt()) + " token " + r["token"].toStyledString();
    line.pop_back();
    if (r.isMember("param")) line += " " + r["param"].asString();
    asked.push_back(line);
  }
  std::vector<std::string> expected = {"257 token 0", "3 token 1"};
  for (const settings::CameraSetting& s : table) expected.push_back("9 token 1 " + s.name);
  expected.push_back("258 token 1");
  EXPECT_EQ(expected, asked);
}

INSTANTIATE_TEST_SUITE_P(
    Framings, ProbeAnswered,
    ::testing::Values(MannerCase{"Compact", {}},
                      MannerCase{"SpacedWithNotificationsBetween", framed(true, true, false)},
                      MannerCase{"SplitAcrossReads", framed(false, false, true)},
                      MannerCase{"AllAtOnce", framed(true, true, true)},
                      // Replies that are not the one asked for are passed over: one
                      // for another setting, or whose msg_id is not the integer.
                      MannerCase{"OptionsAnsweredTwiceTheSecondReadOnly",
                                 around(9, "system_mode", "",
                                        R"({"rval":0,"msg_id":9,"param":"system_mode",)"
                                        R"("permission":"readonly","options":["x","y"]})")},
                      MannerCase{"OptionsOfAnotherSettingFirst",
                                 around(9, "video_resolution",
                                        R"({"rval":0,"msg_id":9,"param":"camera_clock",)"
                                        R"("permission":"readonly","options":["z"]})",
                                        "")},
                      MannerCase{
                          "ListIdWrittenAsFraction",
                          around(3, "", R"({"rval":0,"msg_id":3.9,"param":[{"a":"b"}]})", "")},
                      MannerCase{"SessionIdWrittenAsFraction",
                                 around(257, "", R"({"rval":0,"msg_id":257.5,"param":99})", "")}),
    [](const ::testing::TestParamInfo<MannerCase>& info) { return std::string(info.param.name); });

// A camera that writes `text` in place of its reply to msg_id `msgId`.
FakeCameraManner replacing(int msgId, const std::string& text) {
  FakeCameraManner manner;
  manner.rewrite = [msgId, text](const Json::Value& request, const std::string& reply) {
    return request["msg_id"].asInt() == msgId ? text : reply;
  };
  return manner;
}

// A camera of 20 settings, each with options that fill most of a reply: more in
// all than a settings document may hold.
FakeCameraManner tooMuchToWrite() {
  FakeCameraManner manner;
  manner.rewrite = [](const Json::Value& request, const std::string& reply) {
    const int id = request["msg_id"].asInt();
    if (id == 3) {
      std::string list;
      for (int i = 0; i < 20; ++i) list += (i ? ",{\"s" : "{\"s") + std::to_string(i) + "\":\"v\"}";
      return R"({"rval":0,"msg_id":3,"param":[)" + list + "]}";
    }
    if (id != 9) return reply;
    return R"({"rval":0,"msg_id":9,"permission":"settable","options":[")" +
           std::string(60000, 'o') + "\"]}";
  };
  return manner;
}

struct FailureCase {
  const char* name;
  bool cameraThere;
  FakeCameraManner manner;
  const char* errorPart;
};

class ProbeFails : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ProbeFails, SaysWhyOnOneLineAndPrintsNoDocument) {
  REQUIRE_PRIVATE_WORLD();
  const FailureCase& c = GetParam();
  std::unique_ptr<FakeCamera> camera;
  if (c.cameraThere) {
    camera = std::make_unique<FakeCamera>(ownTable(), c.manner);
    ASSERT_TRUE(camera->listening());
  }
  const ProbeRun run = runProbe();
  EXPECT_EQ(1, run.exitCode);
  EXPECT_EQ("", run.out);
  ASSERT_FALSE(run.errors.empty());
  EXPECT_EQ(run.errors.size() - 1, run.errors.find('\n')) << "not one line: " << run.errors;
  EXPECT_EQ(0u, run.errors.rfind("tovrin-probe: ", 0)) << run.errors;
  // What the camera sent reaches the terminal with its control bytes escaped.
  for (std::size_t i = 0; i + 1 < run.errors.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(run.errors[i]);
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7f) << "byte " << i << " of " << run.errors;
  }
  EXPECT_NE(std::string::npos, run.errors.find(c.errorPart)) << run.errors;
  // Within the 20 s a start-up script may give it, even on a camera that went quiet.
  EXPECT_LT(run.took.count(), scaledMs(20000)) << run.errors;
  if (camera) {
    for (const Json::Value& r : camera->requests()) {
      const int id = r["msg_id"].asInt();
      EXPECT_TRUE(id == 257 || id == 3 || id == 9 || id == 258) << r.toStyledString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, ProbeFails,
    ::testing::Values(
        FailureCase{"NoService", false, {}, "cannot connect to the camera's command service"},
        FailureCase{"SessionHeldByAnotherClient", true, refusingSessions(),
                    "refused (rval -3), another client holds the session"},
        FailureCase{"ListNotJson", true, replacing(3, R"({"rval":0,"msg_id":3,"param":[}")"),
                    "asking for all settings (msg_id 3): the camera sent something that is not "
                    "a JSON message"},
        FailureCase{"ListNotAList", true, replacing(3, R"({"rval":0,"msg_id":3,"param":"all"})"),
                    "the reply's \"param\" is not a list of settings"},
        FailureCase{"TokenNotAnInteger", true,
                    replacing(257, R"({"rval":0,"msg_id":257,"param":"abc"})"),
                    "the reply's \"param\" is no integer token"},
        FailureCase{"TokenRevoked", true, replacing(9, R"({ "rval": -4, "msg_id": 9 })"),
                    "no longer takes the session's token (rval -4)"},
        FailureCase{"SessionEndedMidway", true, replacing(9, R"({"msg_id":1793})"),
                    "the camera ended the session (msg_id 1793)"},
        FailureCase{"ReplyTooLong", true,
                    replacing(3, R"({"rval":0,"msg_id":3,"param":[{"a":")" +
                                     std::string(70000, 'x') + "\"}]}"),
                    "a message longer than 65536 bytes"},
        FailureCase{"SettingNameWithTerminalControls", true,
                    replacing(3, R"({"rval":0,"msg_id":3,"param":[{"\u001b]0;owned\u0007":5}]})"),
                    R"(the value of "\x1B]0;owned\x07" is not a string)"},
        FailureCase{"NotJsonWithTerminalControls", true,
                    replacing(3,
                              "\x1b[2J\x9b"
                              "1m{\"a\":}"),
                    R"(not a JSON message: \x1B[2J\x9B1m{)"},
        FailureCase{"DocumentPastTheBound", true, tooMuchToWrite(),
                    "more than the 1048576 the desk tools read"},
        // Answers the session and the list, then says nothing more.
        FailureCase{"StopsAnswering", true, answeringOnly(2, framed(true, true, false)),
                    "asking for the options of \"system_mode\" (msg_id 9): no answer in time"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A camera that refuses msg_id 9 for a setting is asked with msg_id 3 and the
// setting's name; what that answers decides the entry. One that refuses both
// leaves the options unknown, not read-only: the setting may well take a value.
TEST(ProbeAnswered, WhereNineIsRefusedThreeWithTheNameIsAsked) {
  REQUIRE_PRIVATE_WORLD();
  const struct {
    const char* name;
    std::string single;  // the reply to msg_id 3 with "video_resolution"
    settings::CameraSetting entry;
  } rows[] = {
      {"ListsOptions",
       R"({"rval":0,"msg_id":3,"param":[{"video_resolution":"settable:1920x1080 60P 16:9#848x480 240P 16:9"}]})",
       {"video_resolution",
        "1280x720 120P 16:9",
        false,
        {"1920x1080 60P 16:9", "848x480 240P 16:9"}}},
      {"ReadOnly",
       R"({"rval":0,"msg_id":3,"param":[{"video_resolution":"readonly"}]})",
       {"video_resolution", "1280x720 120P 16:9", true, {}}},
      {"SettableWithNone",
       R"({"rval":0,"msg_id":3,"param":[{"video_resolution":"settable:"}]})",
       {"video_resolution", "1280x720 120P 16:9", false, {}, false, true}},
      {"RefusedToo",
       R"({"rval":-23,"msg_id":3})",
       {"video_resolution", "1280x720 120P 16:9", false, {}, true, false}},
      {"NameIgnoredEverySettingListed",
       R"({"rval":0,"msg_id":3,"param":[{"system_mode":"record"},{"video_resolution":"x"}]})",
       {"video_resolution", "1280x720 120P 16:9", false, {}, true, false}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeCameraManner manner;
    const std::string single = row.single;
    manner.rewrite = [single](const Json::Value& request, const std::string& reply) {
      if (request["param"].asString() != "video_resolution") return reply;
      return request["msg_id"].asInt() == 9 ? std::string(R"({"rval":-23,"msg_id":9})") : single;
    };
    expectDocumentWithSecondEntry(manner, row.entry);
  }
}

// A msg_id 9 reply without "options" leaves them unknown, so that no value is
// taken for refused; a read-only one stays read-only.
TEST(ProbeAnswered, NineAnsweredWithoutOptionsLeavesThemUnknown) {
  REQUIRE_PRIVATE_WORLD();
  const struct {
    const char* name;
    const char* nine;  // the reply to msg_id 9 with "video_resolution"
    settings::CameraSetting entry;
  } rows[] = {
      {"Settable",
       R"({"rval":0,"msg_id":9,"param":"video_resolution","permission":"settable"})",
       {"video_resolution", "1280x720 120P 16:9", false, {}, true, false}},
      {"ReadOnly",
       R"({"rval":0,"msg_id":9,"param":"video_resolution","permission":"readonly"})",
       {"video_resolution", "1280x720 120P 16:9", true, {}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeCameraManner manner;
    const std::string nine = row.nine;
    manner.rewrite = [nine](const Json::Value& request, const std::string& reply) {
      const bool asked = request["param"].asString() == "video_resolution";
      return asked && request["msg_id"].asInt() == 9 ? nine : reply;
    };
    expectDocumentWithSecondEntry(manner, row.entry);
  }
}

// A camera that lists a setting three times, as one real camera lists a photo
// size: the document holds every entry in the camera's order, each with the
// options the camera gives for that name, and the desk tools' one reader takes
// it (tests/settings holds what the simulator makes of such a document).
TEST(ProbeAnswered, ASettingListedThreeTimesIsKeptThreeTimes) {
  REQUIRE_PRIVATE_WORLD();
  std::vector<settings::CameraSetting> table = ownTable();
  const settings::CameraSetting photo = {
      "photo_size", "16M (4608x3456 4:3)", false, {"16M (4608x3456 4:3)"}};
  table.insert(table.begin() + 1, photo);
  table.push_back(photo);
  table.push_back({"photo_size", "12M (4000x3000 4:3)", false, {}});
  FakeCamera camera(table, FakeCameraManner());
  ASSERT_TRUE(camera.listening());
  const ProbeRun run = runProbe();
  ASSERT_EQ(0, run.exitCode) << run.errors;
  std::vector<settings::CameraSetting> read;
  std::string problem;
  ASSERT_TRUE(settings::readSettingsDocument(run.out, read, problem)) << problem << "\n" << run.out;
  // The camera answers options by name: the first entry's for each.
  std::vector<settings::CameraSetting> expected = table;
  expected.back().options = photo.options;
  EXPECT_EQ(describe(expected), describe(read)) << run.out;
}

// Standard output on a file system too small for the document: the file is left
// as it was before the run, not holding a cut document.
TEST(ProbeFails, AWriteThatFailsLeavesTheFileAsItWas) {
  REQUIRE_PRIVATE_WORLD();
  std::vector<settings::CameraSetting> table;
  for (int i = 0; i < 1000; ++i) {
    table.push_back({"setting_" + std::to_string(i), "on", false, {"on", "off"}});
  }
  TempFolder dir;
  const std::string small = dir.file("small");
  ASSERT_EQ(0, mkdir(small.c_str(), 0700));
  ASSERT_EQ(0, mount("tmpfs", small.c_str(), "tmpfs", 0, "size=40k")) << std::strerror(errno);
  struct Row {
    const char* name;
    const char* redirect;
    std::string before;
  };
  for (const Row& row : {Row{"NewFile", ">", ""}, Row{"AppendedTo", ">>", "earlier lines\n"}}) {
    SCOPED_TRACE(row.name);
    const std::string out = small + "/" + row.name + ".json";
    ASSERT_TRUE(writeFile(out, row.before));
    FakeCamera camera(table, {});
    ASSERT_TRUE(camera.listening());
    std::vector<std::string> command = {
        "/bin/sh", "-c", std::string("out=$1; shift; exec \"$@\" ") + row.redirect + " \"$out\"",
        "sh", out};
    for (const std::string& part : probeCommand()) command.push_back(part);
    Process probe;
    probe.keepErrorsApart();
    ASSERT_TRUE(probe.start(command));
    ASSERT_TRUE(probe.waitForExit(scaledMs(30000)));
    EXPECT_EQ(1, probe.exitCode()) << probe.errors();
    EXPECT_NE(std::string::npos, probe.errors().find("cannot write the document"))
        << probe.errors();
    const std::string left = contentOf(out);
    EXPECT_TRUE(left == row.before) << left.size() << " bytes: " << left.substr(0, 200);
    struct stat info;
    ASSERT_EQ(0, stat(out.c_str(), &info));
    EXPECT_EQ(static_cast<off_t>(row.before.size()), info.st_size) << "holes past the end";
    std::remove(out.c_str());
  }
  umount2(small.c_str(), MNT_DETACH);
}

TEST(ProbeFails, StopsAnsweringAfterTheReplyWaitNotAtOnce) {
  REQUIRE_PRIVATE_WORLD();
  FakeCamera camera(ownTable(), answeringOnly(1, {}));
  const ProbeRun run = runProbe();
  EXPECT_EQ(1, run.exitCode);
  // It waited its 5 s for the list of settings, and told the camera it was done.
  EXPECT_GE(run.took.count(), 4900) << run.errors;
  const std::vector<Json::Value> requests = camera.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(258, requests.back()["msg_id"].asInt());
}

TEST(ProbeCommandLine, HelpAndVersion) {
  for (const char* flag : {"--version", "-V"}) {
    const ProbeRun version = runProbe({flag});
    EXPECT_EQ(0, version.exitCode) << flag;
    EXPECT_EQ(std::string("tovrin-probe ") + kVersionText + "\n", version.out) << flag;
  }
  const ProbeRun help = runProbe({"--help"});
  EXPECT_EQ(0, help.exitCode);
  EXPECT_NE(std::string::npos, help.out.find("127.0.0.1:7878"));
  const ProbeRun wrong = runProbe({"--camera"});
  EXPECT_EQ(2, wrong.exitCode);
  EXPECT_EQ("", wrong.out);
  EXPECT_NE(std::string::npos, wrong.errors.find("unexpected argument --camera"));
}

// What the probe printed on the default camera is what the checker reads.
TEST(ProbeDocument, ReadBackByTheChecker) {
  REQUIRE_PRIVATE_WORLD();
  std::vector<settings::CameraSetting> table;
  std::string problem;
  ASSERT_TRUE(settings::readSettingsDocument(contentOf(TOVRIN_DEFAULT_CAMERA), table, problem))
      << problem;
  FakeCamera camera(table, framed(true, true, false));
  const ProbeRun run = runProbe();
  ASSERT_EQ(0, run.exitCode) << run.errors;
  TempFolder dir;
  ASSERT_TRUE(writeFile(dir.file("camera.json"), run.out));
  ASSERT_TRUE(writeFile(dir.file("presets.json"),
                        R"({"record": {"modes": [{"name": "v", "messages": [
  {"msg_id": 2, "type": "video_resolution", "param": "1920x1080 60P 16:9"},
  {"msg_id": 2, "type": "video_resolution", "param": "1920x1080 30P"}]}]}})"));
  Process check;
  ASSERT_TRUE(check.start({TOVRIN_CHECK_EXECUTABLE, "--quiet", "--camera", dir.file("camera.json"),
                           dir.file("presets.json")}));
  ASSERT_TRUE(check.waitForExit(10000));
  EXPECT_EQ(0, check.exitCode()) << check.output();
  EXPECT_EQ(dir.file("presets.json") +
                ":3:54: warning: \"1920x1080 30P\" is not among the camera's values for "
                "\"video_resolution\": it refuses this message; the closest it offers is "
                "\"1920x1080 30P 16:9\"\n",
            check.text());
}

// A camera whose texts are not UTF-8 (written raw, as a firmware may; a JSON
// writer would replace them): the document is still JSON throughout, and reads
// back to the camera's bytes.
TEST(ProbeDocument, TextThatIsNotUtf8StaysJsonAndReadsBack) {
  REQUIRE_PRIVATE_WORLD();
  FakeCameraManner raw;
  raw.rewrite = [](const Json::Value& request, const std::string& reply) -> std::string {
    const int id = request["msg_id"].asInt();
    if (id == 3) {
      return "{\"rval\":0,\"msg_id\":3,\"param\":[{\"caf\xe9\":\"\xff\xfe\"},"
             "{\"video_resolution\":\"1920x1080 \xe2\x82\"}]}";
    }
    // The request names it as the program's JSON writer sends it: "caf" and a
    // replacement character.
    if (id == 9 && request["param"].asString().rfind("caf", 0) == 0) {
      return "{\"rval\":0,\"msg_id\":9,\"param\":\"caf\xe9\",\"permission\":\"settable\","
             "\"options\":[\"\xff\xfe\",\"Caf\xc3\xa9\"]}";
    }
    return reply;
  };
  const std::vector<settings::CameraSetting> expected = {
      {"caf\xe9", "\xff\xfe", false, {"\xff\xfe", "Caf\xc3\xa9"}},
      {"video_resolution", "1920x1080 \xe2\x82", false, {}, false, true},
  };
  FakeCamera camera({{"video_resolution", "", false, {}}}, raw);
  ASSERT_TRUE(camera.listening());
  const ProbeRun run = runProbe();
  ASSERT_EQ(0, run.exitCode) << run.errors;
  EXPECT_EQ(std::string::npos, firstNonUtf8Byte(run.out)) << run.out;
  std::vector<settings::CameraSetting> read;
  std::string problem;
  ASSERT_TRUE(settings::readSettingsDocument(run.out, read, problem)) << problem << "\n" << run.out;
  EXPECT_EQ(describe(expected), describe(read)) << run.out;
}

// The camera the desk plays: the probe reads the simulator's own table, and a
// simulator given the probe's document plays that camera back to the probe.
TEST(ProbeDocument, TheSimulatorsCameraRoundTrips) {
  REQUIRE_PRIVATE_WORLD();
  std::vector<settings::CameraSetting> expected;
  std::string problem;
  ASSERT_TRUE(settings::readSettingsDocument(contentOf(TOVRIN_DEFAULT_CAMERA), expected, problem))
      << problem;

  TempFolder dir;
  std::string document;
  for (const char* round : {"default", "probed"}) {
    SCOPED_TRACE(round);
    std::vector<std::string> arguments;
    if (!document.empty()) {
      ASSERT_TRUE(writeFile(dir.file("probed.json"), document));
      arguments = {"--camera", dir.file("probed.json")};
    }
    Process sim;
    ASSERT_TRUE(startSimulator(sim, dir, "wait 30000\n", arguments)) << sim.output();
    const ProbeRun run = runProbe();
    ASSERT_EQ(0, run.exitCode) << run.errors << "\n" << sim.output();
    std::vector<settings::CameraSetting> read;
    ASSERT_TRUE(settings::readSettingsDocument(run.out, read, problem)) << problem << "\n"
                                                                        << run.out;
    EXPECT_EQ(describe(expected), describe(read));
    document = run.out;
  }
}

}  // namespace

}  // namespace tovrin
