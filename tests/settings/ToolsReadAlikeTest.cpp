// tovrin-check --camera and tovrin-sim --camera, the real executables, given the
// same camera settings document that is not one: both refuse it, for the same
// reason, before doing anything else.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace tovrin::settings {

namespace {

const std::string kHead = R"({"format": "tovrin-camera-settings", "version": 1, "settings": [)";

// Ends with a newline after the closing brace, so the "{}" that a row below appends falls on a
// second line and still has to be refused as trailing text.
std::string withSettings(const std::string& settings) { return kHead + settings + "]}\n"; }

// A document past the size bound, made of well-formed settings.
std::string oversized() {
  // Appends settings of about 1 KiB until the list passes 16 MiB, which takes over 15,000 of them.
  // That also exceeds the limit on the number of settings, yet the expected reason is the size, so
  // the size has to be judged first.
  std::string settings;
  const std::string option = "\"" + std::string(1000, 'o') + "\"";
  while (settings.size() < (16u << 20)) {
    settings += settings.empty() ? "" : ",";
    // The current length serves as the number in the name. It grows with each setting, so the
    // names never repeat.
    settings += R"({"name": "s)" + std::to_string(settings.size()) +
                R"(", "value": "v", "permission": "settable", "options": [)" + option + "]}";
  }
  return withSettings(settings);
}

struct Row {
  const char* name;
  std::string document;
  const char* reason;  // in what both tools print
};

TEST(ToolsReadAlike, BothRefuseADocumentThatIsNotOneForTheSameReason) {
  // DuplicatedKey repeats "version" with the same value, so even a harmless repetition must be
  // refused.
  const Row rows[] = {
      {"SettingWithoutOptions",
       withSettings(R"({"name": "a", "value": "b", "permission": "settable"})"),
       R"(settings[0] (a): "options" must be an array of texts)"},
      {"DuplicatedKey",
       R"({"format": "tovrin-camera-settings", "version": 1, "version": 1, "settings": []})",
       "Duplicate key"},
      {"TrailingText", withSettings("") + "{}", "not valid JSON"},
      {"EmptyName",
       withSettings(R"({"name": "", "value": "b", "permission": "settable", "options": []})"),
       R"(settings[0]: "name" must be a non-empty text)"},
      {"Comment", "// probed\n" + withSettings(""), "not valid JSON"},
      {"SixteenMebibytes", oversized(), "larger than the 1048576 bytes"},
  };
  TempFolder dir;
  const std::string presets = dir.file("tovrin.json");
  // Written once for all rows; only the check tool is given it.
  ASSERT_TRUE(writeFile(presets, R"({"record": {"modes": []}})"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string camera = dir.file(std::string(row.name) + ".json");
    ASSERT_TRUE(writeFile(camera, row.document));
    // The vectors are spelled out because the element type cannot be deduced from nested braces.
    // They live as long as the loop does.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{TOVRIN_CHECK_EXECUTABLE, "--camera", camera, presets},
          std::vector<std::string>{TOVRIN_SIM_EXECUTABLE, "--camera", camera}}) {
      SCOPED_TRACE(command[0]);
      Process tool;
      ASSERT_TRUE(tool.start(command, dir.path()));
      // The wait has a limit, so a tool that accepted the document and kept running fails the row
      // instead of hanging the test.
      ASSERT_TRUE(tool.waitForExit(20000)) << tool.output();
      EXPECT_NE(0, tool.exitCode()) << tool.output();
      const std::string said = tool.output();
      EXPECT_NE(std::string::npos, said.find(row.reason)) << said.substr(0, 400);
      // The message must also name the offending file. At most 400 characters are printed on
      // failure to keep the log readable.
      EXPECT_NE(std::string::npos, said.find(camera)) << said.substr(0, 400);
    }
  }
}

}  // namespace

}  // namespace tovrin::settings
