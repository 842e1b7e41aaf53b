// The camera settings document in-process: what the probe's writer makes of a
// camera's texts reads back to the same bytes, and each way a document is not
// one, with its bound.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>
#include <string>
#include <vector>

#include "probe/SettingsWriter.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tools/settings/SettingsDocument.h"
#include "tools/sim/camera/CameraSettings.h"
#include "util/Utf8.h"

namespace tovrin::settings {

namespace {

// Flattens a settings table to one line per setting, so two tables compare as one string and a
// mismatch prints as readable text. For example {"a", "v", false, {"x"}} gives "[a]=[v] settable
// [x]". The brackets keep empty texts visible: options {""} print " []", while no options print
// nothing. Conditional options are left out, so a test that cares about optionsWhen has to check
// them itself.
std::string describe(const std::vector<CameraSetting>& settings) {
  std::string out;
  for (const CameraSetting& s : settings) {
    out += "[" + s.name + "]=[" + s.value + (s.readOnly ? "] readonly" : "] settable");
    for (const std::string& option : s.options) out += " [" + option + "]";
    out += "\n";
  }
  return out;
}

// Texts a firmware might send: Latin-1, a cut or overlong sequence, a stray
// continuation byte, an encoded surrogate, a NUL, beside UTF-8 and escapes.
TEST(SettingsDocument, EveryTextReadsBackToItsBytesAndTheDocumentStaysJson) {
  const std::vector<CameraSetting> table = {
      {"caf\xe9", "\xff\xfe", false, {"\xff\xfe", "Caf\xc3\xa9", "plain"}},
      {"cut_sequence", "1920x1080 \xe2\x82", true, {}},
      {"overlong", "\xc0\xaf", false, {"\x80", "\xed\xa0\x80"}},
      {std::string("nul\0inside", 10), "quote \" backslash \\ tab \t", false, {""}},
      {"utf8_only", "Caf\xc3\xa9 \xe2\x82\xac", false, {"Caf\xc3\xa9"}},
  };
  const std::string document = probe::settingsDocument(table);
  EXPECT_EQ(std::string::npos, firstNonUtf8Byte(document)) << document;
  // Any strict JSON reader takes it.
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  const std::unique_ptr<Json::CharReader> strict(builder.newCharReader());
  Json::Value root;
  std::string errors;
  EXPECT_TRUE(strict->parse(document.data(), document.data() + document.size(), &root, &errors))
      << errors;
  // UTF-8 is written as it is, so a person reads it.
  EXPECT_NE(std::string::npos, document.find("\"Caf\xc3\xa9 \xe2\x82\xac\"")) << document;
  EXPECT_NE(std::string::npos, document.find(R"({"hex": "636166e9"})")) << document;

  std::vector<CameraSetting> read;
  std::string problem;
  ASSERT_TRUE(readSettingsDocument(document, read, problem)) << problem << "\n" << document;
  EXPECT_EQ(describe(table), describe(read));

  // The simulator plays what it read.
  sim::CameraSettings played;
  ASSERT_TRUE(sim::parseCameraSettings(document, played, problem)) << problem;
  std::vector<CameraSetting> asPlayed;
  for (const sim::PlayedSetting& p : played.settings) {
    asPlayed.push_back({p.name, p.value, p.readonly, p.options});
  }
  EXPECT_EQ(describe(table), describe(asPlayed));
}

// Ends inside the open "settings" array. Whatever is appended must close both the array and the
// object, as withSettings does.
const std::string kHead = R"({"format": "tovrin-camera-settings", "version": 1, "settings": [)";

// Takes the array's contents as raw JSON, with the commas already in place. An empty string gives
// a valid document of no settings, which some rows below extend with trailing text to make it
// invalid.
std::string withSettings(const std::string& settings) { return kHead + settings + "]}"; }

// Both arguments are raw JSON, not plain text, so the caller supplies the quotes: setting("\"a\"")
// names the setting a. That also lets a row pass a hex object as the name, or a broken list such
// as [1] as the options.
std::string setting(const std::string& name, const std::string& options = "[]") {
  return R"({"name": )" + name + R"(, "value": "v", "permission": "settable", "options": )" +
         options + "}";
}

// Builds count settings named s0, s1, s2 and so on, with a comma before all but the first. The
// names differ, so a refusal can come from the number of settings and not from a repeated name.
std::string settingsNamed(unsigned count) {
  std::string list;
  for (unsigned i = 0; i < count; ++i) {
    list += (i ? "," : "") + setting("\"s" + std::to_string(i) + "\"");
  }
  return withSettings(list);
}

// A document of no settings that says `member` of the camera's behaviour.
std::string describedAs(const std::string& member) {
  // The member is raw JSON without a leading comma, because the comma is already part of the text
  // before it.
  return R"({"format": "tovrin-camera-settings", "version": 1, "settings": [], )" + member + "}";
}

// Setting "a" with `list` as its "options_when".
std::string optionsWhen(const std::string& list) {
  // The list is pasted in as it stands, so a row can also pass something that is not an array.
  return R"({"name": "a", "value": "v", "permission": "settable", "options": [],)"
         R"( "options_when": )" +
         list + "}";
}

// One document that must be refused, with the part of the message that has to appear.
struct Refused {
  const char* name;
  std::string document;
  // Looked up as a substring, so a row may give only the start of a message, as "not valid JSON"
  // does, and leave out the details that come from the JSON parser.
  const char* problem;
};

TEST(SettingsDocument, RefusesWhatIsNotOneAndSaysWhy) {
  const std::string nested = std::string(20, '[') + std::string(20, ']');
  const Refused rows[] = {
      {"NotJson", "{\"format\": ", "not valid JSON: Line 1, Column 12: "},
      {"DuplicatedKey", R"({"format": "tovrin-camera-settings", "format": "x"})",
       "not valid JSON: Line 1, Column 38: Duplicate key: 'format'"},
      {"TrailingText", withSettings("") + " []", "not valid JSON: Line 1, Column"},
      {"Comment", withSettings("") + " // probed", "not valid JSON"},
      {"NestedTooDeep", withSettings(setting("\"a\"", nested)),
       "not valid JSON: nested more than 10 levels deep"},
      {"NotAnObject", "[]", "not a JSON object"},
      {"AnotherFormat", R"({"format": "camera", "version": 1, "settings": []})",
       "not a camera settings document"},
      {"VersionAsText", R"({"format": "tovrin-camera-settings", "version": "1", "settings": []})",
       "\"version\" must be an integer"},
      {"VersionAsFraction",
       R"({"format": "tovrin-camera-settings", "version": 1.5, "settings": []})",
       "\"version\" must be an integer"},
      {"LaterVersion", R"({"format": "tovrin-camera-settings", "version": 2, "settings": []})",
       "version 2 is not known here (this reads 1)"},
      {"NoSettings", R"({"format": "tovrin-camera-settings", "version": 1})",
       "\"settings\" must be an array"},
      {"MoreSettingsThanTheBound", settingsNamed(kMaxCameraSettings + 1),
       "1001 settings, more than the 1000 a document may hold"},
      {"EmptyName", withSettings(setting("\"\"")),
       "settings[0]: \"name\" must be a non-empty text"},
      {"EmptyNameAsHex", withSettings(setting(R"({"hex": ""})")),
       "settings[0]: \"name\" must be a non-empty text"},
      {"HexWithAnOddDigit", withSettings(setting(R"({"hex": "e9f"})")),
       "settings[0]: \"name\" must be a non-empty text"},
      {"HexWithANonDigit", withSettings(setting(R"({"hex": "zz"})")),
       "settings[0]: \"name\" must be a non-empty text"},
      {"HexBesideAnotherMember", withSettings(setting(R"({"hex": "e9", "text": "x"})")),
       "settings[0]: \"name\" must be a non-empty text"},
      {"NoOptions", withSettings(R"({"name": "a", "value": "v", "permission": "settable"})"),
       "settings[0] (a): \"options\" must be an array of texts"},
      {"OptionNotAText", withSettings(setting("\"a\"", "[1]")),
       "settings[0] (a): \"options\" must be an array of texts"},
      {"OtherPermission",
       withSettings(R"({"name": "a", "value": "v", "permission": "rw", "options": []})"),
       "settings[0] (a): \"permission\" must be \"settable\" or \"readonly\""},
      {"SessionSharingOfAnotherWord", describedAs(R"("session_sharing": "takeover")"),
       "\"session_sharing\" must be \"question\" or \"refusal\""},
      {"SessionSharingNotAText", describedAs(R"("session_sharing": true)"),
       "\"session_sharing\" must be \"question\" or \"refusal\""},
      {"FreeTextNotABoolean",
       withSettings(R"({"name": "a", "value": "v", "permission": "settable",)"
                    R"( "options": [], "free_text": "yes"})"),
       "settings[0] (a): \"free_text\" must be true or false"},
      {"OptionsQueryOfAnotherWord", describedAs(R"("options_query": "refused")"),
       "\"options_query\" must be \"answered\" or \"unknown\""},
      {"ModeChangeOfAnotherWord", describedAs(R"("mode_change": true)"),
       "\"mode_change\" must be \"quiet\" or \"notified\""},
      {"ReplyTextOfAnotherWord", describedAs(R"("reply_text": "spaced")"),
       "\"reply_text\" must be \"firmware\", \"compact\" or \"compact_rval_first\""},
      {"ModeSettingOfAnotherName", describedAs(R"("mode_setting": "rec_mode")"),
       "\"mode_setting\" must be \"system_mode\" or \"camera_mode\""},
      {"BatteryOfAnotherWord", describedAs(R"("battery": 86)"),
       "\"battery\" must be \"text\" or \"number\""},
      {"WhileRecordingNotAnObject", describedAs(R"("while_recording": ["video_resolution"])"),
       "\"while_recording\" must be an object with \"refuses\""},
      {"WhileRecordingWithoutRval",
       describedAs(R"("while_recording": {"refuses": ["video_resolution"]})"),
       "\"while_recording\" must be an object with \"refuses\""},
      {"WhileViewfinderRvalNotNegative",
       describedAs(R"("while_viewfinder": {"refuses": "all", "rval": 0})"),
       "\"while_viewfinder\" must be an object with \"refuses\""},
      {"WhileViewfinderRefusesAnotherWord",
       describedAs(R"("while_viewfinder": {"refuses": "every", "rval": -14})"),
       "\"while_viewfinder\" must be an object with \"refuses\""},
      {"WhileViewfinderRefusesANumber",
       describedAs(R"("while_viewfinder": {"refuses": ["osd_enable", 2], "rval": -14})"),
       "\"while_viewfinder\" must be an object with \"refuses\""},
      {"BusyNegative", describedAs(R"("busy_after_mode_switch_ms": -1)"),
       "\"busy_after_mode_switch_ms\" must be an integer from 0 to 60000"},
      {"BusyPastTheBound", describedAs(R"("busy_after_mode_switch_ms": 60001)"),
       "\"busy_after_mode_switch_ms\" must be an integer from 0 to 60000"},
      {"BusyNotAnInteger", describedAs(R"("busy_after_mode_switch_ms": 1.5)"),
       "\"busy_after_mode_switch_ms\" must be an integer from 0 to 60000"},
      {"OptionsWhenNotAnArray", withSettings(optionsWhen(R"({"setting": "s", "value": "v"})")),
       "settings[0] (a): \"options_when\" must be an array"},
      {"OptionsWhenEntryNotAnObject", withSettings(optionsWhen(R"(["PAL"])")),
       "settings[0] (a): options_when[0] is not an object"},
      {"OptionsWhenWithoutSetting",
       withSettings(optionsWhen(R"([{"value": "PAL", "options": []}])")),
       "settings[0] (a): options_when[0]: \"setting\" must be a non-empty text"},
      {"OptionsWhenOnItself",
       withSettings(optionsWhen(R"([{"setting": "a", "value": "PAL", "options": []}])")),
       "settings[0] (a): options_when[0]: \"setting\" names the setting itself"},
      {"OptionsWhenValueNotAText",
       withSettings(optionsWhen(R"([{"setting": "s", "value": 1, "options": []}])")),
       "settings[0] (a): options_when[0]: \"value\" must be a text"},
      {"OptionsWhenOptionNotAText",
       withSettings(optionsWhen(R"([{"setting": "s", "value": "PAL", "options": []},)"
                                R"( {"setting": "s", "value": "NTSC", "options": [2]}])")),
       "settings[0] (a): options_when[1]: \"options\" must be an array of texts"},
  };
  for (const Refused& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<CameraSetting> settings = {{"kept", "", false, {}}};
    std::string problem;
    EXPECT_FALSE(readSettingsDocument(row.document, settings, problem));
    EXPECT_NE(std::string::npos, problem.find(row.problem)) << problem;
    EXPECT_EQ("[kept]=[] settable\n", describe(settings)) << "left alone";
  }
}

// How the camera shares its session and writes its replies, where the document
// says, reaches the reader's caller and the simulator; a document that does not
// say (every one a probe writes) leaves it empty.
TEST(SettingsDocument, ReadsHowTheCameraSharesItsSession) {
  const struct {
    const char* name;
    const char* member;
    const char* read;
    const char* replies;
  } rows[] = {
      {"Question", R"(, "session_sharing": "question")", "question", ""},
      {"Refusal", R"(, "session_sharing": "refusal")", "refusal", ""},
      {"NotSaid", "", "", ""},
      {"RepliesCompact", R"(, "reply_text": "compact", "session_sharing": "refusal")", "refusal",
       "compact"},
      {"RepliesFirmware", R"(, "reply_text": "firmware")", "", "firmware"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string document =
        std::string(R"({"format": "tovrin-camera-settings", "version": 1, "settings": [])") +
        row.member + "}";
    std::vector<CameraSetting> settings;
    CameraBehaviour behaviour;
    behaviour.sessionSharing = "left over";
    std::string problem;
    ASSERT_TRUE(readSettingsDocument(document, settings, problem, &behaviour)) << problem;
    EXPECT_EQ(behaviour.sessionSharing, row.read);
    EXPECT_EQ(behaviour.replyText, row.replies);
    sim::CameraSettings played;
    ASSERT_TRUE(sim::parseCameraSettings(document, played, problem)) << problem;
    EXPECT_EQ(played.sessionSharing, row.read);
    EXPECT_EQ(played.replyText, row.replies);
  }
}

// A camera that lists a setting more than once gets a document with every
// entry, in its order, whichever form the name takes.
TEST(SettingsDocument, KeepsEveryEntryOfASettingListedMoreThanOnce) {
  const std::string document = withSettings(
      R"({"name": "photo_size", "value": "16M", "permission": "settable", "options": ["16M"]},)"
      R"({"name": "osd_enable", "value": "on", "permission": "settable", "options": []},)"
      R"({"name": {"hex": "70686f746f5f73697a65"}, "value": "12M", "permission": "readonly",)"
      R"( "options": []},)"
      R"({"name": "photo_size", "value": "8M", "permission": "settable", "options": ["8M"]})");
  std::vector<CameraSetting> read;
  std::string problem;
  ASSERT_TRUE(readSettingsDocument(document, read, problem)) << problem;
  EXPECT_EQ(describe(read),
            "[photo_size]=[16M] settable [16M]\n[osd_enable]=[on] settable\n"
            "[photo_size]=[12M] readonly\n[photo_size]=[8M] settable [8M]\n");
  // The simulator plays them all, and a setting is looked up by its first entry.
  sim::CameraSettings played;
  ASSERT_TRUE(sim::parseCameraSettings(document, played, problem)) << problem;
  ASSERT_EQ(played.settings.size(), 4u);
  ASSERT_NE(played.find("photo_size"), nullptr);
  EXPECT_EQ(played.find("photo_size")->value, "16M");
}

// Options under another setting's value read as written, hex texts at the
// deepest nesting too, and the first rule whose value is in force wins.
TEST(SettingsDocument, ReadsOptionsUnderAnotherSettingsValue) {
  // Two rules name NTSC on purpose: the one with n1 and n2 must win over the one with "late". The
  // setting's own options are empty, so falling back to them can be told apart from using a rule.
  const std::string document = withSettings(
      setting(R"("video_standard")", R"(["PAL", "NTSC"])") + "," +
      optionsWhen(R"([{"setting": "video_standard", "value": "PAL", "options": [{"hex": "e9"}]},)"
                  R"( {"setting": "video_standard", "value": "NTSC", "options": ["n1", "n2"]},)"
                  R"( {"setting": "video_standard", "value": "NTSC", "options": ["late"]}])"));
  std::vector<CameraSetting> read;
  std::string problem;
  ASSERT_TRUE(readSettingsDocument(document, read, problem)) << problem;
  // Stops the test unless both settings are there, because the lines below index read[0] and
  // read[1].
  ASSERT_EQ(read.size(), 2u);
  EXPECT_TRUE(read[0].optionsWhen.empty());
  // Refers into read, so read must not be changed while the rows below use it.
  const std::vector<OptionsWhen>& when = read[1].optionsWhen;
  ASSERT_EQ(when.size(), 3u);
  EXPECT_EQ(when[0].setting, "video_standard");
  EXPECT_EQ(when[0].value, "PAL");
  // The hex text e9 becomes the single byte \xe9, decoded just as it would be in a plain options
  // list.
  EXPECT_EQ(when[0].options, std::vector<std::string>{"\xe9"});
  EXPECT_EQ(when[1].value, "NTSC");

  const struct {
    const char* name;
    const char* standard;  // null: the camera has no video_standard
    // The options expected to apply. The last two rows expect an empty list because no rule
    // matches and the setting's own options are empty.
    std::vector<std::string> inForce;
  } rows[] = {
      {"Pal", "PAL", {"\xe9"}},
      {"NtscFirstRuleWins", "NTSC", {"n1", "n2"}},
      {"OtherValueKeepsTheOptions", "SECAM", {}},
      {"NoSuchSettingKeepsTheOptions", nullptr, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A std::string must not be built from a null pointer, so the row without a video standard
    // gets an empty text, which valueOf then never hands out.
    const std::string standard = row.standard ? row.standard : "";
    // Stands in for the camera's current settings: it gives a pointer to the value, or null for a
    // setting the camera does not have. The pointer refers to standard above, which lives until
    // the end of the iteration.
    const auto valueOf = [&](const std::string& name) -> const std::string* {
      return row.standard && name == "video_standard" ? &standard : nullptr;
    };
    // For NTSC the second and third rules both match and the second one's n1 and n2 are expected.
    // For SECAM no rule matches, so the options passed first come back.
    EXPECT_EQ(optionsInForce(read[1].options, when, valueOf), row.inForce);
  }
}

// Each bound takes what is at it and refuses one more.
TEST(SettingsDocument, BoundsTakeWhatIsAtThem) {
  std::vector<CameraSetting> settings;
  std::string problem;
  EXPECT_TRUE(readSettingsDocument(settingsNamed(kMaxCameraSettings), settings, problem))
      << problem;
  // Makes sure that all the settings at the bound were kept, not just that the document was
  // accepted.
  EXPECT_EQ(kMaxCameraSettings, settings.size());

  const std::string small = withSettings(setting("\"a\""));
  // Pads with spaces, which JSON allows after the document, so the length is the only thing that
  // changes. The subtraction relies on the small document being shorter than the bound, since the
  // unsigned result would wrap round otherwise.
  const std::string atBound = small + std::string(kMaxSettingsDocumentBytes - small.size(), ' ');
  EXPECT_TRUE(readSettingsDocument(atBound, settings, problem)) << problem;
  // One more space is still valid JSON, so this refusal can only come from the size.
  EXPECT_FALSE(readSettingsDocument(atBound + " ", settings, problem));
  EXPECT_EQ("larger than the 1048576 bytes a settings document may hold", problem);

  // A file is read no further than the bound, however large it is.
  TempFolder dir;
  ASSERT_TRUE(writeFile(dir.file("at.json"), atBound));
  // 15 << 20 is 15 MiB of spaces on top of the 1 MiB document, which makes a file of 16 MiB.
  ASSERT_TRUE(writeFile(dir.file("large.json"), atBound + std::string(15 << 20, ' ')));
  EXPECT_TRUE(loadSettingsDocument(dir.file("at.json"), settings, problem)) << problem;
  EXPECT_FALSE(loadSettingsDocument(dir.file("large.json"), settings, problem));
  EXPECT_EQ("larger than the 1048576 bytes a settings document may hold", problem);
  // This file was never written; the refusal must carry the system's own reason rather than
  // complain about the JSON.
  EXPECT_FALSE(loadSettingsDocument(dir.file("none.json"), settings, problem));
  EXPECT_EQ("cannot read it: No such file or directory", problem);
}

}  // namespace

}  // namespace tovrin::settings
