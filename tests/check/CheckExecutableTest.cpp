// The built tovrin-check, run as a user would: exit statuses and what it prints.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"
#include "util/Utf8.h"
#include "util/Version.h"

namespace tovrin::check {

namespace {

namespace fs = std::filesystem;

// What one finished run left behind, with the two output streams kept apart so that a test can
// demand that either of them stays empty.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Gives each test a temporary folder of its own, which is also the checker's working folder: a
// bare name such as "missing.json" and a full path from write() both lead there.
class CheckExecutable : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test goes on to build paths from
  // an empty folder name.
  void SetUp() override { ASSERT_FALSE(folder.path().empty()); }

  // Returns the full path, which tests hand to the checker and then expect at the head of each
  // finding, since a file is reported under the name it was given by.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = folder.file(name);
    EXPECT_TRUE(writeFile(path, text)) << path;
    return path;
  }

  // Runs the checker in the temporary folder with `args`.
  Outcome run(const std::vector<std::string>& args) {
    std::vector<std::string> command = {TOVRIN_CHECK_EXECUTABLE};
    command.insert(command.end(), args.begin(), args.end());
    Process checker;
    // Asked for before the start, so that text() gives standard output alone and errors() gives
    // standard error.
    checker.keepErrorsApart();
    EXPECT_TRUE(checker.start(command, folder.path()));
    // The wait is bounded, so a checker that never ends shows up as a failed expectation.
    EXPECT_TRUE(checker.waitForExit(30000)) << checker.statusText();
    // rfind with position 0 can match only at the very start, which makes this a prefix test; the
    // same form is used for outputs below. A status text of another kind than "exit N" fails here,
    // whatever number exitCode() then gives.
    EXPECT_EQ(checker.statusText().rfind("exit ", 0), 0u) << checker.statusText();
    return Outcome{checker.exitCode(), checker.text(), checker.errors()};
  }

  TempFolder folder;
  // Must stay declared after folder: members are initialised in the order of their declaration,
  // and this one reads folder's path.
  fs::path dir = folder.path();
};

// The text for tests that need a file without findings. The first test spells out its preset name,
// pattern and interval in the expected summary, so a change here has to be made there too.
const char kClean[] =
    "{\"capture\": {\"modes\": [{\"name\": \"photo\",\n"
    "  \"leds\": [{\"id\": \"wifi\", \"pattern\": \"10\", \"interval\": 500}]}]}}\n";

// Compares the whole output, which pins the summary's wording and indentation, and the line that
// stands in for a preset's absent messages.
TEST_F(CheckExecutable, CleanFileExitsZeroWithTheSummaryOnly) {
  const std::string path = write("clean.json", kClean);
  const Outcome r = run({path});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "\"capture\": 1 preset, in the order a double switch steps through them\n"
      "  [0] \"photo\"\n"
      "      wifi \"10\" every 500 ms\n"
      "      no messages\n",
      r.out);
  EXPECT_EQ("", r.err);
}

// The position is that of the value, not of its key: the brace is column 1, the quoted key 2 to
// 10, the colon 11, the space 12 and the 3 column 13.
TEST_F(CheckExecutable, ReadsTovrinJsonInTheWorkingFolderByDefault) {
  write("tovrin.json", "{\"capture\": 3}");
  const Outcome r = run({});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(0u, r.out.rfind("tovrin.json:1:13: error: mode \"capture\" must be an object", 0))
      << r.out;
}

TEST_F(CheckExecutable, ErrorsExitOneWithFindingsBeforeTheSummary) {
  const std::string path =
      write("bad.json",
            "{\"capture\": {\"modes\": [{\"name\": \"p\",\n"
            "  \"leds\": [{\"id\": \"wifi\", \"pattern\": \"1\", \"interval\": 0}],\n"
            "  \"colour\": 1}]}}\n");
  const Outcome r = run({path});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(path +
                ":2:55: error: LED entry skipped: \"interval\" must be a whole number of "
                "milliseconds from 1 to 2147483647\n" +
                path +
                ":3:13: warning: \"colour\" is ignored: the program reads only \"name\", "
                "\"leds\" and \"messages\" in a preset\n"
                "\n"
                "\"capture\": 1 preset, in the order a double switch steps through them\n"
                "  [0] \"p\"\n"
                "      no LED patterns\n"
                "      no messages\n",
            r.out);
}

// Column 24 is the opening brace of the empty preset; having no name of its own, it is identified
// by its index, 0.
TEST_F(CheckExecutable, WarningsAloneExitZero) {
  const std::string path = write("warn.json", "{\"capture\": {\"modes\": [{}]}}");
  const Outcome r = run({path});
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find(path + ":1:24: warning: preset 0 of \"capture\" has no \"name\""))
      << r.out;
}

// The file still has its warning here, so equality with that single line shows that the summary
// alone was left out.
TEST_F(CheckExecutable, QuietLeavesOutTheSummary) {
  const std::string path = write("warn.json", "{\"capture\": {\"modes\": [{}]}}");
  const Outcome r = run({"--quiet", path});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(path +
                ":1:24: warning: preset 0 of \"capture\" has no \"name\": the log shows no name "
                "when it is selected\n",
            r.out);
  // With no findings either, the short form of the option leaves nothing to print.
  EXPECT_EQ("", run({"-q", write("clean.json", kClean)}).out);
}

// Column 27 is the 2, where the reader expected a comma or the closing bracket. The comparison
// covers all of the output, so a summary after the error would fail it.
TEST_F(CheckExecutable, SyntaxErrorExitsOneAtTheReadersPositionWithNoSummary) {
  const std::string path = write("syntax.json", "{\n  \"capture\": {\"modes\": [1 2]}\n}\n");
  const Outcome r = run({path});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(path + ":2:27: error: Missing ',' or ']' in array declaration\n", r.out);
}

// The first 1000 opening brackets are within the limit and the next one, in column 1001, is
// reported, long before the 5000 levels nested here. run() also checks that the process exited
// normally, which a crash would not.
TEST_F(CheckExecutable, DeepNestingIsAnErrorNotACrash) {
  const std::string path =
      write("deep.json", std::string(5000, '[') + std::string(5000, ']') + "\n");
  const Outcome r = run({path});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(path +
                ":1:1001: error: nesting deeper than 1000 levels: the program loads no "
                "presets\n",
            r.out);
}

// A byte order mark carries no JSON value, so a file of just those three bytes gets the same
// message and position as one of no bytes. Each turn rewrites the same file.
TEST_F(CheckExecutable, EmptyFileAndByteOrderMarkAloneSayTheFileIsEmpty) {
  for (const char* text : {"", "\xEF\xBB\xBF"}) {
    const std::string path = write("empty.json", text);
    const Outcome r = run({path});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(path + ":1:1: error: the file is empty: the program loads no presets\n", r.out);
  }
}

TEST_F(CheckExecutable, ReadsOnlyRegularFilesOfAPresetFilesSize) {
  // A device that never ends, and a FIFO that nobody writes to: each would keep
  // the checker reading or waiting for ever.
  const Outcome zero = run({"/dev/zero"});
  EXPECT_EQ(2, zero.status);
  EXPECT_EQ("tovrin-check: /dev/zero: cannot read: not a regular file\n", zero.err);

  // Fatal, because without the FIFO the next run would merely meet a missing file.
  ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0600));
  const Outcome fifo = run({"fifo"});
  EXPECT_EQ(2, fifo.status);
  EXPECT_EQ("tovrin-check: fifo: cannot read: not a regular file\n", fifo.err);

  // Sparse, so it takes no room on the disk.
  const fs::path large = dir / "large.json";
  // The temporary stream is closed at the end of this statement, so its byte is in the file before
  // the resize.
  std::ofstream(large).put('{');
  // 16,777,217 bytes, one more than 16 MiB and so the smallest size that is "larger than 16 MiB".
  fs::resize_file(large, 16 * 1024 * 1024 + 1);
  const Outcome big = run({"large.json"});
  EXPECT_EQ(2, big.status);
  EXPECT_EQ(
      "tovrin-check: large.json: cannot read: larger than 16 MiB, far more than a preset file\n",
      big.err);
  EXPECT_EQ("", big.out);
}

TEST_F(CheckExecutable, UnreadableFileExitsTwo) {
  const Outcome missing = run({"missing.json"});
  EXPECT_EQ(2, missing.status);
  EXPECT_EQ("tovrin-check: missing.json: cannot read: No such file or directory\n", missing.err);
  EXPECT_EQ("", missing.out);

  // A directory gets the system's own error text, unlike the device and the FIFO, which are called
  // "not a regular file".
  fs::create_directory(dir / "folder");
  // This local hides the fixture's folder for the rest of the test; dir still leads to the
  // temporary folder.
  const Outcome folder = run({"folder"});
  EXPECT_EQ(2, folder.status);
  EXPECT_EQ("tovrin-check: folder: cannot read: Is a directory\n", folder.err);
  EXPECT_EQ("", folder.out);
}

// The sample is what a newcomer copies: the camera the desk plays takes every
// setting change in it.
TEST_F(CheckExecutable, SampleHasNothingTheDefaultCameraRefuses) {
  // Warnings alone exit 0, so the status would not reveal a refused setting. With --quiet the
  // findings are all that is printed, and empty output shows there are none.
  const Outcome sample = run({"--quiet", "--camera", TOVRIN_DEFAULT_CAMERA, TOVRIN_SAMPLE_CONFIG});
  EXPECT_EQ(0, sample.status) << sample.err;
  EXPECT_EQ("", sample.out);
  EXPECT_EQ("", sample.err);
}

// A PAL camera offers other resolutions: it refuses the record presets' NTSC
// ones, and nothing else in the sample.
TEST_F(CheckExecutable, SampleOnAPalCameraDrawsWarningsForItsNtscResolutionsOnly) {
  // The status stays 0 because a value the camera does not offer is a warning, not an error.
  const Outcome sample = run({"--quiet", "--camera", TOVRIN_PAL_CAMERA, TOVRIN_SAMPLE_CONFIG});
  EXPECT_EQ(0, sample.status) << sample.err;
  EXPECT_EQ("", sample.err);
  // Each preset's NTSC resolution, with the PAL one nearest it.
  const std::vector<std::string> expected = {
      "\"1920x1080 30P 16:9\" is not among the camera's values for \"video_resolution\": it "
      "refuses this message; the closest it offers is \"1920x1080 48P 16:9\"",
      "\"1280x720 120P 16:9\" is not among the camera's values for \"video_resolution\": it "
      "refuses this message; the closest it offers is \"1280x720 48P 16:9\"",
      "\"1920x1080 30P 16:9\" is not among the camera's values for \"video_resolution\": it "
      "refuses this message; the closest it offers is \"1920x1080 48P 16:9\""};
  std::vector<std::string> warned;
  std::istringstream lines(sample.out);
  for (std::string line; std::getline(lines, line);) {
    const std::string mark = ": warning: ";
    // Only the text after this mark is kept, so moving lines about in the sample does not break
    // the test. An error line has no such mark and fails the assertion below.
    const std::size_t at = line.find(mark);
    ASSERT_NE(std::string::npos, at) << line;
    warned.push_back(line.substr(at + mark.size()));
  }
  // Compared as a list: an extra warning, a missing one or another order fails. The repeated
  // 1920x1080 entry is therefore needed, one for each preset that asks for it.
  EXPECT_EQ(expected, warned) << sample.out;
}

// A camera settings document the checker cannot judge by stops it before any
// finding: checking against half a camera would pass what that camera refuses.
TEST_F(CheckExecutable, CameraSettingsItCannotReadExitTwo) {
  write("presets.json", kClean);
  // The unclosed array has five characters, so its error lies in column 6, just past the end. Its
  // closed twin is valid JSON and gets as far as the check for an object.
  const struct {
    const char* text;
    const char* problem;
  } documents[] = {
      {nullptr, "No such file or directory"},
      {"{\"format\": \"tovrin-camera-settings\", \"version\": 2, \"settings\": []}",
       "version 2 is not known here (this reads 1)"},
      {"{\"format\": \"camera\", \"version\": 1, \"settings\": []}",
       "not a camera settings document"},
      {"{\"format\": \"tovrin-camera-settings\", \"version\": 1, \"settings\": [{\"name\": "
       "\"osd_enable\", \"value\": \"on\", \"permission\": \"writable\"}]}",
       "settings[0] (osd_enable): \"permission\" must be \"settable\" or \"readonly\""},
      {"[1, 2", "not valid JSON: Line 1, Column 6"},
      {"[1, 2]", "not a JSON object"},
  };
  for (const auto& document : documents) {
    // The row without text has to stay first: it needs camera.json to be missing, and every later
    // row writes that file.
    if (document.text) write("camera.json", document.text);
    const Outcome outcome = run({"--camera", "camera.json", "presets.json"});
    EXPECT_EQ(2, outcome.status) << outcome.err;
    // presets.json is clean and --quiet is not given, so a summary would appear here if the
    // checker went on past the camera's document.
    EXPECT_EQ("", outcome.out);
    EXPECT_EQ(0u,
              outcome.err.find("tovrin-check: camera.json: cannot read the camera's settings: "))
        << outcome.err;
    EXPECT_NE(std::string::npos, outcome.err.find(document.problem)) << outcome.err;
  }
}

// What a terminal would act on: a control byte other than the line ends, or a C1
// control character (U+0080 to U+009F), which some terminals take as ESC and a
// letter.
std::size_t firstControl(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Plain char may be signed, in which case 0xc2 would be negative and pass for a byte below
    // 0x20.
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7f) return i;
    // UTF-8 writes U+0080 to U+009F as 0xc2 followed by 0x80 to 0x9f. So c2 9b is reported, while
    // c2 a0, the no-break space, is not. A 0xc2 at the very end has no second byte to look at and
    // is left to the UTF-8 check.
    if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0 &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80)
      return i;
  }
  return std::string::npos;
}

// A title-setting sequence and a byte that is not UTF-8 in a file's name, a preset's
// name and a camera's setting: the checker prints each escaped, the name so that
// its bytes can be read back, and its JSON is strict UTF-8.
TEST_F(CheckExecutable, TextFromAFileOrACameraIsPrintedEscaped) {
  const std::string title = "\x1b]0;owned\x07";
  const std::string bad = write("bad\xff" + title + "\\.json", "{\"capture\": 3}");
  // The name's own backslash is expected doubled. Otherwise a name holding the four characters
  // \x07 would print just like one holding that single byte, and the bytes could not be read back.
  const std::string badShown = folder.path() + "/bad\\xff\\x1b]0;owned\\x07\\\\.json";
  // JSON escapes let the file itself stay plain ASCII. The last one, U+009B, becomes the two UTF-8
  // bytes c2 9b once read, and the expected summary shows each of them escaped.
  write("named.json",
        "{\"capture\": {\"modes\": [{\"name\": \"\\u001b]0;owned\\u0007\\u009b\"}]}}");
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string out;  // the start of standard output
    std::string err;  // the start of standard error
  } rows[] = {
      {"finding in a file so named",
       {"-q", bad},
       badShown + ":1:13: error: mode \"capture\" must be an object",
       ""},
      {"a file so named that is missing",
       {bad + ".gone"},
       "",
       "tovrin-check: " + badShown + ".gone: cannot read: No such file or directory\n"},
      {"a preset so named",
       {"named.json"},
       "\"capture\": 1 preset, in the order a double switch steps through them\n"
       "  [0] \"\\x1b]0;owned\\x07\\xc2\\x9b\"\n",
       ""},
      {"a setting so named in the camera's document",
       {"--camera", "camera.json", "named.json"},
       "",
       "tovrin-check: camera.json: cannot read the camera's settings: settings[1] "
       "(\\x1b]0;owned\\x07): \"permission\" must be \"settable\" or \"readonly\"\n"},
  };
  // The first setting is well formed, so the report gets to the second, settings[1], whose
  // permission "rw" is neither of the two allowed words.
  write("camera.json",
        "{\"format\": \"tovrin-camera-settings\", \"version\": 1, \"settings\": [\n"
        "  {\"name\": \"\\u001b]0;owned\\u0007\", \"value\": \"\", \"permission\": \"settable\","
        " \"options\": [\"\\u009b\"]},\n"
        "  {\"name\": \"\\u001b]0;owned\\u0007\", \"value\": \"\", \"permission\": \"rw\","
        " \"options\": []}]}");
  for (const auto& row : rows) {
    const Outcome outcome = run(row.arguments);
    EXPECT_EQ(0u, outcome.out.rfind(row.out, 0)) << row.name << ":\n" << outcome.out;
    EXPECT_EQ(0u, outcome.err.rfind(row.err, 0)) << row.name << ":\n" << outcome.err;
    // The rows give only the start of each stream; these searches go through all of it, including
    // text that no row spells out.
    EXPECT_EQ(std::string::npos, firstControl(outcome.out)) << row.name << ":\n" << outcome.out;
    EXPECT_EQ(std::string::npos, firstControl(outcome.err)) << row.name << ":\n" << outcome.err;
    EXPECT_EQ(std::string::npos, firstNonUtf8Byte(outcome.out)) << row.name;
    EXPECT_EQ(std::string::npos, firstNonUtf8Byte(outcome.err)) << row.name;
  }
  // One file with a finding and one that cannot be read, so that an escaped name is checked in
  // both kinds of entry.
  const Outcome json = run({"--format=json", bad, bad + ".gone"});
  EXPECT_EQ(std::string::npos, firstNonUtf8Byte(json.out)) << json.out;
  Json::Value root;
  Json::CharReaderBuilder strict;
  // Strict mode refuses what the default reader lets through, such as comments.
  Json::CharReaderBuilder::strictMode(&strict.settings_);
  std::string problem;
  std::istringstream in(json.out);
  ASSERT_TRUE(Json::parseFromStream(strict, in, &root, &problem)) << problem << json.out;
  // The parsed string still contains the escapes as visible characters: the checker escapes the
  // name itself before writing it as JSON, which could not hold the byte 0xff in valid UTF-8.
  EXPECT_EQ(badShown, root["files"][0]["file"].asString());
  EXPECT_EQ(badShown + ".gone", root["files"][1]["file"].asString());
  EXPECT_EQ("No such file or directory", root["files"][1]["problem"].asString());
}

TEST_F(CheckExecutable, HelpVersionAndTheEndOfOptions) {
  const Outcome help = run({"--help"});
  EXPECT_EQ(0, help.status);
  EXPECT_EQ(0u, help.out.find("Usage: tovrin-check [OPTIONS] [FILE...]"));
  // Built from the program's own constant, so a new version needs no edit here.
  EXPECT_EQ(std::string("tovrin-check ") + kVersionText + "\n", run({"-V"}).out);

  // After "--" a name starting with a dash is a file; options may follow files.
  write("-odd.json", kClean);
  EXPECT_EQ(0, run({"--", "-odd.json"}).status);
  // Without -q this file would print its summary, so the empty output shows that the option still
  // counts after a file name.
  EXPECT_EQ("", run({write("clean.json", kClean), "-q"}).out);
}

TEST_F(CheckExecutable, UsageMistakeIsOneLineAndStatusTwo) {
  // a.json is not created, yet the error output must be the usage message alone: mistakes in the
  // arguments are reported before a file is opened. "--camera" at the end lacks a value, whereas
  // "--camera=" has an empty one, hence the two different messages.
  const struct {
    std::vector<std::string> arguments;
    const char* problem;
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x", "a.json"}, "unknown option '-x'"},
      {{"--quiet=yes"}, "option --quiet takes no value"},
      {{"--format"}, "option --format needs a value (--format=FORMAT)"},
      {{"--format=xml"}, "--format takes text or json, not 'xml'"},
      {{"-", "-"}, "standard input (-) can be checked only once"},
      {{"a.json", "--camera"}, "option --camera needs a value (--camera=SETTINGS)"},
      {{"--camera=", "a.json"}, "--camera needs a file"},
  };
  for (const auto& bad : cases) {
    const Outcome r = run(bad.arguments);
    EXPECT_EQ(2, r.status) << bad.problem;
    EXPECT_EQ(std::string("tovrin-check: ") + bad.problem + "\nTry 'tovrin-check --help'.\n",
              r.err);
    EXPECT_EQ("", r.out);
  }
}

// Each file is checked and reported under its own name; the status is the worst.
TEST_F(CheckExecutable, SeveralFilesExitWithTheWorstStatus) {
  const std::string clean = write("clean.json", kClean);
  const std::string bad = write("bad.json", "{\"capture\": 3}");
  const std::string error = bad + ":1:13: error: mode \"capture\" must be an object";
  // Naming the same file twice is allowed, unlike naming standard input twice.
  EXPECT_EQ(0, run({"-q", clean, clean}).status);
  const Outcome errors = run({"-q", clean, bad});
  EXPECT_EQ(1, errors.status);
  EXPECT_EQ(0u, errors.out.rfind(error, 0)) << errors.out;
  // The unreadable file's 2 outranks the 1 earned by bad.json, whose finding is still printed.
  const Outcome missing = run({"-q", bad, "missing.json", clean});
  EXPECT_EQ(2, missing.status);
  EXPECT_EQ(0u, missing.out.rfind(error, 0)) << missing.out;
  EXPECT_EQ("tovrin-check: missing.json: cannot read: No such file or directory\n", missing.err);
}

TEST_F(CheckExecutable, DashReadsStandardInputAsStdin) {
  write("piped.json", "{\"capture\": 3}");
  Process checker;
  checker.keepErrorsApart();
  // run() has no way to feed standard input, so a shell does the redirection. The argument after
  // the script becomes its $0, which spares quoting the checker's path, and exec puts the checker
  // in the shell's place, so the exit code is its own.
  ASSERT_TRUE(checker.start({"sh", "-c", "exec \"$0\" -q - < piped.json", TOVRIN_CHECK_EXECUTABLE},
                            folder.path()));
  ASSERT_TRUE(checker.waitForExit(30000));
  EXPECT_EQ(1, checker.exitCode());
  EXPECT_EQ(0u, checker.text().rfind("<stdin>:1:13: error: mode \"capture\" must be an object", 0))
      << checker.text();
}

// The JSON form read back as a script would: every file, every finding's place.
TEST_F(CheckExecutable, JsonFormatParsesBackToTheFindings) {
  const std::string bad =
      write("bad.json",
            "{\"capture\": {\"modes\": [{\"name\": \"p\",\n"
            "  \"leds\": [{\"id\": \"wifi\", \"pattern\": \"1\", \"interval\": 0}],\n"
            "  \"colour\": 1}]}}\n");
  // Here the format is a separate argument, where the escaping test joins it with "=". The missing
  // file sets the status to 2, but the document must still be complete and list both files.
  const Outcome r = run({"--format", "json", bad, "missing.json"});
  EXPECT_EQ(2, r.status);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string problem;
  std::istringstream in(r.out);
  ASSERT_TRUE(Json::parseFromStream(builder, in, &root, &problem)) << problem << r.out;
  const Json::Value& files = root["files"];
  // The size checks are fatal and come before the indexing, so a short list ends the test at once
  // instead of being read as null values.
  ASSERT_EQ(2u, files.size()) << r.out;
  EXPECT_EQ(bad, files[0]["file"].asString());
  EXPECT_TRUE(files[0]["readable"].asBool());
  const Json::Value& findings = files[0]["findings"];
  ASSERT_EQ(2u, findings.size()) << r.out;
  // The same place as in the text form of this file, 2:55, now as two numbers.
  EXPECT_EQ(2, findings[0]["line"].asInt());
  EXPECT_EQ(55, findings[0]["column"].asInt());
  EXPECT_EQ("error", findings[0]["severity"].asString());
  EXPECT_EQ(0u, findings[0]["message"].asString().rfind("LED entry skipped", 0));
  EXPECT_EQ("warning", findings[1]["severity"].asString());
  EXPECT_EQ("missing.json", files[1]["file"].asString());
  EXPECT_FALSE(files[1]["readable"].asBool());
  EXPECT_EQ("No such file or directory", files[1]["problem"].asString());
}

}  // namespace

}  // namespace tovrin::check
