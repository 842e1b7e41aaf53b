// Each kind of finding, with the exact place it points at, checked in-process.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "presets/ConfigLoader.h"
#include "tests/check/FindingTableRows.h"
#include "tools/check/CheckConfig.h"
#include "tools/check/LineMap.h"

namespace tovrin::check {

namespace {

// The place, severity and wording one finding must have. Lines and columns count from 1, so a
// fault at the very start of a text stands at 1, 1, as in the row EmptyFile. A row's findings are
// compared with the checker's by index, so their order in the row is tested along with their
// content.
struct Expected {
  int line;
  // Counted in characters, not bytes, and a leading byte order mark takes no column. In the row
  // ColumnsCountCharactersNotBytes the pattern holds two letters of two bytes each, so its
  // interval stands at column 48, where a count of bytes would give 50.
  int column;
  Severity severity;
  // Searched for inside the finding's message, so a row may give just the telling part of a long
  // text. The pointer is kept long after cases() has returned, so it must point at a string
  // literal; the c_str() of a local string would dangle by the time the test runs.
  const char* messagePart;
};

// One row of the table: a configuration text and what the checker must say about it. Rows are
// brace-initialised in the order of these members, so a new member belongs at the end with a
// default value, as the camera has; put earlier, it would shift the values of the existing rows.
struct Case {
  // Becomes part of the test's name through testName(), which turns characters other than letters
  // and digits into '_'. Two rows whose names differ only in such characters would end up with the
  // same test name.
  std::string name;
  std::string text;
  std::vector<Expected> findings;  // in file order; none for a clean file
  // Null when the row has no camera, and then setting changes are not judged. Like the message
  // parts, this is a bare pointer that outlives cases(), so it needs text of static storage such
  // as kCamera or kPalCamera.
  const char* camera = nullptr;    // a camera settings document, as given with --camera
};

constexpr Severity E = Severity::kError;
constexpr Severity W = Severity::kWarning;

// Wrappers that put `body` on the second line of a configuration, so the line and
// column of a finding are those in `body` plus one line.
std::string inRoot(const std::string& body) { return "{\n" + body + "\n}"; }
std::string inModes(const std::string& body) {
  return "{\"capture\": {\"modes\": [\n" + body + "\n]}}";
}
// The preset around the body already has a name, so the rows about LED entries need not expect the
// warning for a missing one. The closing brackets start on a line of their own, so a // comment at
// the end of the body cannot swallow them.
std::string inLeds(const std::string& body) {
  return "{\"capture\": {\"modes\": [{\"name\": \"p\", \"leds\": [\n" + body + "\n]}]}}";
}
// Same shape as inLeds, with the body in the array of messages. A message written here is the
// sixth level of the file: top object, capture, its modes, the preset, the messages array, the
// message. The rows about nesting depend on that depth as well as on the depth inside the message.
std::string inMessages(const std::string& body) {
  return "{\"capture\": {\"modes\": [{\"name\": \"p\", \"messages\": [\n" + body + "\n]}]}}";
}
// An LED entry whose interval stands at line 3, column 16.
std::string withInterval(const std::string& interval) {
  // The interval goes in as raw JSON text without quotes added, so the caller picks its type: 5 is
  // a number, "100" with its own quotes a string. Three spaces, the ten characters of the quoted
  // name, a colon and a space fill 15 columns, which puts the value at column 16. The pattern has
  // a single step, so even an interval below the LED tick draws no warning about skipped steps.
  return inLeds("  {\"id\": \"wifi\", \"pattern\": \"1\",\n   \"interval\": " + interval + "}");
}

// Must draw no finding at all, so what stands in it marks the accepted edges: both kinds of
// comment, an interval written as a real number with a whole value, the largest interval of
// 2147483647, and empty arrays of LEDs and messages. The test of the parsed flag uses it too, as
// the text that does get parsed.
const char kCleanConfig[] = R"(// Comments are allowed, as the program's reader takes them.
{
  "capture": {
    "modes": [
      {
        "name": "photo",
        "leds": [
          { "id": "bluepower", "pattern": "1", "interval": 1000 },
          { "id": "wifi", "pattern": "10", "interval": 500.0 }
        ],
        "messages": [ { "msg_id": 2, "type": "photo_size", "param": "12M" } ]
      }
    ]
  },
  /* record mode */
  "record": {
    "modes": [
      { "name": "video", "leds": [ { "id": "redpower", "pattern": "0", "interval": 2147483647 } ] },
      { "name": "quiet", "leds": [], "messages": [] }
    ]
  }
}
)";

// A camera with a read-only setting and one that lists no values.
const char kCamera[] = R"({"format": "tovrin-camera-settings", "version": 1, "settings": [
  {"name": "video_resolution", "value": "1920x1080 30P 16:9", "permission": "settable",
   "options": ["1920x1080 60P 16:9", "1920x1080 30P 16:9", "1280x720 120P 16:9"]},
  {"name": "osd_enable", "value": "on", "permission": "settable", "options": ["on", "off"]},
  {"name": "serial_number", "value": "A1", "permission": "readonly", "options": []},
  {"name": "camera_clock", "value": "12:00", "permission": "settable", "options": []},
  {"name": "camera_date", "value": "2026-01-01", "permission": "settable", "options": [],
   "free_text": true},
  {"name": "wifi_name", "value": "cam", "permission": "settable", "options": [],
   "options_unknown": true}]})";
// A PAL camera whose plain options are the NTSC ones: only its options under
// its own video_standard value hold.
const char kPalCamera[] = R"({"format": "tovrin-camera-settings", "version": 1, "settings": [
  {"name": "video_standard", "value": "PAL", "permission": "settable", "options": ["PAL", "NTSC"]},
  {"name": "video_resolution", "value": "1920x1080 48P 16:9", "permission": "settable",
   "options": ["1920x1080 60P 16:9", "1280x720 120P 16:9"],
   "options_when": [
     {"setting": "video_standard", "value": "NTSC", "options": ["1920x1080 60P 16:9", "1280x720 120P 16:9"]},
     {"setting": "video_standard", "value": "PAL", "options": ["1920x1080 48P 16:9", "1280x720 48P 16:9"]}]}]})";
// A camera that will not change video_resolution while it records, nor anything
// while its viewfinder runs.
const char kRecordingCamera[] = R"({"format": "tovrin-camera-settings", "version": 1,
  "while_recording": {"refuses": ["video_resolution"], "rval": -14},
  "while_viewfinder": {"refuses": "all", "rval": -21}, "settings": [
  {"name": "video_resolution", "value": "1920x1080 60P 16:9", "permission": "settable",
   "options": ["1920x1080 60P 16:9", "1280x720 120P 16:9"]},
  {"name": "osd_enable", "value": "on", "permission": "settable", "options": ["on", "off"]}]})";
// What goes out or plays otherwise than it is written: each row says the form
// the camera or the LED gets.
void addSentDifferentlyCases(std::vector<Case>& all) {
  // clang-format off
  const std::vector<Case> rows = {
      {"DecimalNumberIsSentRewritten", inMessages("  {\"msg_id\": 2, \"param\": 0.3}"),
       {{2, 26, W, "number 0.3 is sent as 0.29999999999999999"}}},
      {"NumberWithExponentIsSentRewritten", inMessages("  {\"msg_id\": 2, \"param\": 1e2}"),
       {{2, 26, W, "number 1e2 is sent as 100.0"}}},
      {"IntegerBeyond64BitsIsSentAsAReal",
       inMessages("  {\"msg_id\": 2, \"param\": [18446744073709551616]}"),
       {{2, 27, W, "number 18446744073709551616 is sent as 1.8446744073709552e+19: an integer "
                   "beyond 64 bits"}}},
      // Too small for a double: the nearest one, zero or a subnormal, as the
      // program's library reads it. Too large is no number at all.
      {"NumberTooSmallForADoubleIsSentAsZero", inMessages("  {\"msg_id\": 2, \"param\": 1e-400}"),
       {{2, 26, W, "number 1e-400 is sent as 0.0"}}},
      {"NegativeNumberTooSmallForADoubleIsSentAsMinusZero",
       inMessages("  {\"msg_id\": 2, \"param\": -1e-400}"),
       {{2, 26, W, "number -1e-400 is sent as -0.0"}}},
      {"NumberBelowTheNormalDoublesIsSentAsASubnormalOne",
       inMessages("  {\"msg_id\": 2, \"param\": 1e-310}"),
       {{2, 26, W, "number 1e-310 is sent as 9.9999999999999694e-311"}}},
      {"NumberTooLargeForADoubleIsNoNumber", inMessages("  {\"msg_id\": 2, \"param\": 1e400}"),
       {{2, 26, E, "'1e400' is not a number"}}},
      {"ExponentWithoutDigitsIsNoNumber", inMessages("  {\"msg_id\": 2, \"param\": 1e}"),
       {{2, 26, E, "'1e' is not a number"}}},
      {"NumbersSentAsWrittenDrawNothing",
       inMessages("  {\"msg_id\": 2, \"a\": 0.5, \"b\": -7, \"c\": 2.0, \"d\": 18446744073709551615}"), {}},
      {"NumberOutsideAMessageIsNotSent", withInterval("1e2"), {}},
      // A preset that sets the camera's mode acts as a switch on some cameras, and
      // two that set each other's switch the camera back and forth.
      {"PresetSettingTheSystemModeActsAsASwitch",
       inMessages("  {\"msg_id\": 2, \"type\": \"system_mode\", \"param\": \"record\"}"),
       {{2, 49, W, "sets system_mode to \"record\": some cameras then send the switch "
                   "notification"}}},
      {"PresetsSettingEachOthersModeSwitchForEver",
       "{\"capture\": {\"modes\": [{\"name\": \"a\", \"messages\": [\n"
       "  {\"msg_id\": 2, \"type\": \"system_mode\", \"param\": \"record\"}]}]},\n"
       " \"record\": {\"modes\": [{\"name\": \"b\"}, {\"name\": \"c\", \"messages\": [\n"
       "  {\"msg_id\": 2, \"type\": \"system_mode\", \"param\": \"capture\"}]}]}}",
       {{2, 3, E, "preset 0 of \"capture\" sets record and preset 1 of \"record\" sets capture"},
        {2, 49, W, "acts as a switch to record"},
        {4, 49, W, "acts as a switch to capture"}}},
      {"PresetSettingItsOwnModeIsNoLoop",
       "{\"capture\": {\"modes\": [{\"name\": \"a\", \"messages\": [\n"
       "  {\"msg_id\": 2, \"type\": \"system_mode\", \"param\": \"capture\"}]}]},\n"
       " \"record\": {\"modes\": [{\"name\": \"b\", \"messages\": [\n"
       "  {\"msg_id\": 2, \"type\": \"system_mode\", \"param\": \"record\"}]}]}}",
       {{2, 49, W, "acts as a switch to capture"}, {4, 49, W, "acts as a switch to record"}}},
      {"NameWithANulIsSentCut",
       inMessages("  {\"msg_id\": 2, \"a\\u0000b\": 1}"),
       {{2, 29, W, "member name \"a\\x00b\" holds a NUL: it is sent cut there, as \"a\""}}},
      {"NameWithANulIsSentAsAnotherMembersName",
       inMessages("  {\"msg_id\": 2, \"a\": 1, \"a\\u0000b\": 2}"),
       {{2, 37, W, "sent cut there, as \"a\", a name another member of this object is sent "
                   "with too"}}},
      // The session's own members, written with a NUL: the camera acts on the last
      // of two members of one name, the one cut at the NUL.
      {"NameWithANulIsSentAsTheToken",
       inMessages("  {\"msg_id\": 2, \"token\\u0000\": \"v\"}"),
       {{2, 32, W, "it is sent cut there, as \"token\", beside the session's \"token\", which the "
                   "program adds: the camera takes the last \"token\", this one, answers -4 (token "
                   "invalid), and the program ends the session"}}},
      {"NameWithANulIsSentAsTheTokenBesideItsOwn",
       inMessages("  {\"msg_id\": 2, \"token\": 1, \"token\\u0000\": \"v\"}"),
       {{2, 26, W, "own \"token\""}, {2, 44, W, "the camera takes the last \"token\", this one"}}},
      {"NameWithANulIsSentAsTheMsgId",
       inMessages("  {\"msg_id\": 2, \"msg_id\\u0000\": 1793}"),
       {{2, 33, W, "it is sent cut there, as \"msg_id\", a name another member of this object is "
                   "sent with too: the camera takes the last \"msg_id\", this one, so its reply "
                   "carries msg_id 1793, and the program takes it for \"client disconnected\": it "
                   "forgets the token"}}},
      {"NameWithANulIsSentAsTheLastOfTwoMsgIds",
       inMessages("  {\"msg_id\": 2, \"msg_id\\u0000a\": 1793, \"msg_id\\u0000b\": 7}"),
       {{2, 34, W, "a name another member of this object is sent with too"},
        {2, 57, W, "the camera takes the last \"msg_id\", this one: it acts on 7"}}},
      // The camera acts on the cut one, so what the message's own "msg_id" would
      // make of the reply, or its lack, is not said.
      {"NameWithANulIsTheOnlyMsgId", inMessages("  {\"msg_id\\u0000\": 2}"),
       {{2, 20, W, "the camera takes the last \"msg_id\", this one: it acts on 2"}}},
      {"NameWithANulOutrunsTheMessagesOwnMsgId",
       inMessages("  {\"msg_id\": 1793, \"msg_id\\u0000\": 2}"),
       {{2, 36, W, "the camera takes the last \"msg_id\", this one: it acts on 2"}}},
      {"NameWithANulIsSentAsAPlainMsgId",
       inMessages("  {\"msg_id\": 2, \"msg_id\\u0000\": 7}"),
       {{2, 33, W, "the camera takes the last \"msg_id\", this one: it acts on 7"}}},

      // Escapes of a surrogate pair's first half with a second that is not one:
      // the reader joins them into a character all the same.
      {"SurrogateEscapeJoinedWithALetter",
       inMessages("  {\"msg_id\": 2, \"param\": \"x\\ud800\\u0041\"}"),
       {{2, 28, W, "escapes \\ud800\\u0041 are no surrogate pair: the program joins them into "
                   "one character, U+10041, and sends it as \\ud800\\udc41"}}},
      {"SurrogateEscapeJoinedWithAnotherFirstHalf",
       inMessages("  {\"msg_id\": 2, \"\\udbff\\ud800\": 1}"),
       {{2, 18, W, "escapes \\udbff\\ud800 are no surrogate pair: the program joins them into "
                   "one character, U+10FC00, and sends it as \\udbff\\udc00"}}},
      // The reader takes the second escape with the first, so the third is a
      // letter of its own.
      {"SurrogateEscapesJoinedThenALetter",
       inMessages("  {\"msg_id\": 2, \"param\": \"\\ud800\\ud800\\u0041\"}"),
       {{2, 27, W, "escapes \\ud800\\ud800 are no surrogate pair: the program joins them into "
                   "one character, U+10000, and sends it as \\ud800\\udc00"}}},
      {"SurrogatePairAndEscapedBackslashAreSentAsWritten",
       inMessages("  {\"msg_id\": 2, \"param\": \"\\ud83c\\udfa5 \\\\ud800\\u0041\"}"), {}},
      {"SurrogateEscapeOutsideAMessageIsNotSent",
       inModes("  {\"name\": \"\\ud800\\u0041\"}"), {}},
      {"LeadingZero", inMessages("  {\"msg_id\": 02}"),
       {{2, 14, W, "02 is not standard JSON (a leading zero): editors and other JSON tools refuse "
                   "the file; the program reads it as 2"}}},
      {"LeadingZerosInAnInterval", withInterval("0040"),
       {{3, 16, W, "0040 is not standard JSON (a leading zero)"}}},
      {"LoneMinus", inMessages("  {\"msg_id\": 2, \"p\": -}"),
       {{2, 22, W, "- is not standard JSON (a lone '-'): editors and other JSON tools refuse the "
                   "file; the program reads it as 0"}}},
      {"PointWithoutDigits", inMessages("  {\"msg_id\": 2, \"p\": 1.}"),
       {{2, 22, W, "1. is not standard JSON (no digit after the '.')"}}},
      {"RawTabInAString", inMessages("  {\"msg_id\": 2, \"p\": \"a\tb\"}"),
       {{2, 24, W, "not standard JSON (a raw tab in a string)"}}},
      {"TrailingCommaAfterAnEmptyName", inRoot("  \"capture\": {\"modes\": [], \"\": 1,}"),
       {{2, 24, W, "\"modes\" is empty"}, {2, 32, W, "\"\" is ignored"},
        {2, 33, W, "not standard JSON (a comma before the '}')"}}},

      // Steps shorter than the LED tick.
      {"IntervalBelowTheLedTick", inLeds("  {\"id\": \"wifi\", \"pattern\": \"10\",\n   \"interval\": 2}"),
       {{3, 16, W, "interval 2 ms is shorter than the LED tick of 5 ms: the LED changes only on a "
                   "tick, to the step due then, so steps are skipped"}}},
      {"IntervalBelowTheLedTickWithOneLevel", withInterval("2"), {}},
      {"IntervalOfOneTick",
       inLeds("  {\"id\": \"wifi\", \"pattern\": \"10\", \"interval\": 5}"), {}},

      // Replies the program takes for its own.
      {"PresetAsksForAClientDisconnect", inMessages("  {\"msg_id\": 1793}"),
       {{2, 14, W, "its msg_id 1793, and the program takes it for \"client disconnected\": it "
                   "forgets the token and the camera's mode"}}},
      {"PresetAsksForAToken", inMessages("  {\"msg_id\": 257, \"token\": 0}"),
       {{2, 14, W, "its msg_id 257, and the program takes it for a token reply"},
        {2, 28, W, "own \"token\""}}},
      {"PresetAsksForTheSystemMode", inMessages("  {\"msg_id\": 1, \"type\": \"system_mode\"}"),
       {{2, 14, W, "takes it for a system-mode reply: on success its \"param\" becomes the "
                   "camera's mode"}}},
      {"PresetAsksForAnotherSetting", inMessages("  {\"msg_id\": 1, \"type\": \"video_resolution\"}"), {}},

      // Another mode's presets past record's count.
      {"OtherModesPresetBeyondRecords",
       inRoot("  \"record\": {\"modes\": [{\"name\": \"v\"}]},\n"
              "  \"timelapse\": {\"modes\": [{\"name\": \"a\"},\n {\"name\": \"b\"}]}"),
       {{3, 16, W, "mode \"timelapse\" is used only if"},
        {4, 2, W, "preset 1 of \"timelapse\" is never applied: this mode uses record's current "
                  "preset index, and record has 1 (0 to 0)"}}},
      {"OtherModesFirstPresetWithNoRecordPresets",
       inRoot("  \"timelapse\": {\"modes\": [{\"name\": \"a\"},\n {\"name\": \"b\"}]}"),
       {{2, 16, W, "mode \"timelapse\" is used only if"},
        {3, 2, W, "record has no presets, so only preset 0"}}},

      // The closest known name for an unknown one.
      {"SectionMisspelt", inRoot("  \"recrod\": {\"modes\": []}"),
       {{2, 13, W, "the camera reports \"capture\" and \"record\"; did you mean \"record\"?"},
        {2, 23, W, "\"modes\" is empty"}}},
      {"SectionMisspeltAndNoObject", inRoot("  \"Capture\": 1"),
       {{2, 14, W, "is not a camera mode's section (not an object): the program ignores it; did "
                   "you mean \"capture\"?"}}},
      {"ModesMisspelt", inRoot("  \"capture\": {\"modez\": []}"),
       {{2, 14, W, "has no \"modes\""},
        {2, 24, W, "\"modez\" is ignored: the program reads only \"modes\" in a mode; did you "
                   "mean \"modes\"?"}}},
      {"PresetMemberMisspelt", inModes("  {\"name\": \"p\",\n   \"led\": []}"),
       {{3, 11, W, "did you mean \"leds\"?"}}},
      {"LedMemberMisspelt",
       inLeds("  {\"id\": \"wifi\", \"pattern\": \"1\", \"interval\": 5,\n   \"intervall\": 6}"),
       {{3, 17, W, "did you mean \"interval\"?"}}},
  };
  // clang-format on
  all.insert(all.end(), rows.begin(), rows.end());
}

// What the program leaves out: messages too deep to send or holding text that is
// not UTF-8, and values deeper than it keeps.
void addNestingAndEncodingCases(std::vector<Case>& all) {
  // Builds arrays inside arrays around one value: nested(2, "1") is [[1]]. The innermost value
  // counts as a level of its own. In the row with nine arrays under "notes", the top object,
  // capture, modes and the preset are levels 1 to 4, the arrays are 5 to 13, and the 1 is on level
  // 14, the first one too deep. With 980 arrays in a message the whole file reaches level 987,
  // still under the reader's 1000, so the finding is the message's and not the reader's.
  const auto nested = [](int depth, const std::string& inner) {
    return std::string(depth, '[') + inner + std::string(depth, ']');
  };
  // clang-format off
  const std::vector<Case> rows = {
      // The message is level 1, its "p" array level 2: seven arrays reach level 8.
      {"MessageAtTheNestingLimit", inMessages("  {\"msg_id\": 2, \"p\": " + nested(6, "1") + "}"), {}},
      {"MessageOneLevelTooDeep", inMessages("  {\"msg_id\": 2, \"p\": " + nested(7, "1") + "}"),
       {{2, 29, E, "message not sent: it nests deeper than 8 levels here"}}},
      {"MessageNestedAsDeepAsTheReaderGoes",
       inMessages("  {\"msg_id\": 2, \"p\": " + nested(980, "1") + "}"),
       {{2, 29, E, "message not sent: it nests deeper than 8 levels"}}},
      {"DeepValueOutsideAMessageIsLeftOut",
       inModes("  {\"name\": \"p\", \"notes\": " + nested(9, "1") + "}"),
       {{2, 26, W, "\"notes\" is ignored"},
        {2, 35, E, "left out: the program keeps nothing nested deeper than 13 levels"}}},
      {"LatinOneTextInAMessage",
       inMessages("  {\"msg_id\": 2, \"param\": \"Caf\xe9 Rouge\"}"),
       {{2, 30, E, "message not sent: byte 0xe9 is not UTF-8; the text looks like Latin-1 "
                   "(ISO 8859-1) or Windows-1252"}}},
      {"WindowsQuotesInAMessageName",
       inMessages("  {\"msg_id\": 2, \"\x93p\x94\": 1}"),
       {{2, 18, E, "byte 0x93 is not UTF-8; the text looks like Windows-1252"}}},
      {"LoneSurrogateEscapeInAMessage",
       inMessages("  {\"msg_id\": 2, \"param\": \"\\udc00\"}"),
       {{2, 3, E, "message not sent: an escape in it makes text that is not UTF-8"}}},
      {"Utf8TextInAMessageIsSent",
       inMessages("  {\"msg_id\": 2, \"param\": \"Caf\xc3\xa9 \\u00e9\"}"), {}},
      {"LatinOneNameIsLoggedAsItIs", inModes("  {\"name\": \"Caf\xe9\"}"), {}},
  };
  // clang-format on
  all.insert(all.end(), rows.begin(), rows.end());
}

std::vector<Case> cases() {
  // One row per case, laid out by hand.
  // clang-format off
  std::vector<Case> all = {
      {"CleanConfig", kCleanConfig, {}},

      // The reader's own errors, and text it cannot be given.
      {"SyntaxErrorAtReaderPosition", "{\n  \"capture\": {},\n}", {{3, 1, E, "object member name"}}},
      {"EmptyFile", "", {{1, 1, E, "the file is empty"}}},
      {"ByteOrderMarkAlone", "\xEF\xBB\xBF", {{1, 1, E, "the file is empty"}}},
      {"OnlyComments", "// presets to come\n/* */\n", {{1, 1, E, "nothing but white space and comments"}}},
      // At the first value one level too deep, where the reader gives up.
      {"NestedFiveThousandDeep", std::string(5000, '[') + std::string(5000, ']'),
       {{1, 1001, E, "nesting deeper than 1000 levels"}}},
      {"NestedFiveThousandDeepInsideAMode",
       "{\"capture\": " + std::string(5000, '[') + std::string(5000, ']') + "}",
       {{1, 1012, E, "nesting deeper than 1000 levels"}}},
      {"NestedDeepPastACommentAndAnObject",
       "{\"a\": /* [[[ */\n" + std::string(999, '[') + "7" + std::string(999, ']') + "}",
       {{2, 1000, E, "nesting deeper than 1000 levels"}}},

      // Comments stand wherever white space may, as the program blanks them.
      {"CommentsWhereTheReaderAloneRefusesThem",
       "{ \"capture\" /* c */ : { \"modes\": [ { \"name\": \"p\", \"leds\": [ // none yet\n ] } ] } }",
       {}},
      {"ByteOrderMarkIsSkippedAndTakesNoColumn", "\xEF\xBB\xBF{\"capture\": 3}",
       {{1, 13, E, "mode \"capture\" must be an object"}}},

      // Text the reader accepts and then drops.
      {"SecondObjectAfterTheTopLevel", "{\"capture\": {\"modes\": []}}\n{\"record\": {}}",
       {{1, 23, W, "\"modes\" is empty"},
        {2, 1, E, "ignores everything from here to the end of the file: the top-level value "
                  "ended before it, at line 1, column 26"}}},
      {"StrayBraceEndsTheFileEarly",
       "{\"record\": {\"modes\": [{\"name\": \"v\"}]}},\n \"capture\": {}}",
       {{1, 39, E, "ignores everything from here"}}},
      {"GarbageAfterTheTopLevel", "{} // fine\n  x", {{2, 3, E, "ignores everything from here"}}},
      {"OnlyWhiteSpaceAndCommentsAfterTheTopLevel", "{} // fine\n /* also */ \r\n", {}},
      {"MemberGivenTwiceInTheTopLevel",
       "{\"capture\": 3,\n \"capture\": {\"modes\": [{\"name\": \"p\"}]}}",
       {{1, 2, W, "member \"capture\" is given again later in this object: the program uses the "
                  "one at line 2, column 2 and ignores this one"}}},
      {"MemberGivenThreeTimesDeepInside",
       inModes("  {\"name\": \"a\", \"n\\u0061me\": \"b\",\n   \"name\": \"c\"}"),
       {{2, 4, W, "member \"name\" is given again later in this object: the program uses the one "
                  "at line 3, column 4"},
        {2, 17, W, "the program uses the one at line 3, column 4"}}},
      {"SameNameInTwoObjectsIsNoRepeat",
       inModes("  {\"name\": \"a\"}, {\"name\": \"b\", \"leds\": [{\"name\": 1, \"id\": \"wifi\", "
               "\"pattern\": \"1\", \"interval\": 5}]}"),
       {{2, 50, W, "\"name\" is ignored"}}},

      // Top level and modes.
      {"TopLevelNotAnObject", "  [1]", {{1, 3, E, "top level must be an object"}}},
      {"ModeNotAnObject", inRoot("  \"capture\": 3"), {{2, 14, E, "mode \"capture\" must be an object"}}},
      {"ModesNotAnArray", inRoot("  \"capture\": {\"modes\": {}}"),
       {{2, 24, E, "\"modes\" must be an array"}}},
      {"ModeWithoutModes", inRoot("  \"capture\": {}"), {{2, 14, W, "has no \"modes\""}}},
      {"ModesEmpty", inRoot("  \"capture\": {\"modes\": []}"), {{2, 24, W, "\"modes\" is empty"}}},
      {"ModeMemberIgnored", inRoot("  \"capture\": {\"modes\": [{\"name\": \"p\"}],\n    \"colour\": 1}"),
       {{3, 15, W, "\"colour\" is ignored"}}},
      {"ModeNameTheCameraDoesNotReport", inRoot("  \"video\": {\"modes\": [{\"name\": \"p\"}]}"),
       {{2, 12, W, "only if the camera reports it as its system mode"}}},
      {"TopLevelMemberThatIsNoModeSection", inRoot("  \"version\": 2"),
       {{2, 14, W, "\"version\" is not a camera mode's section (not an object): the program "
                   "ignores it"}}},

      // Presets.
      {"PresetNotAnObject", inModes("  5"), {{2, 3, E, "preset 0 of \"capture\" must be an object"}}},
      {"SecondPresetNotAnObject", inModes("  {\"name\": \"a\"},\n  []"),
       {{3, 3, E, "preset 1 of \"capture\" must be an object"}}},
      {"PresetWithoutName", inModes("  {\"leds\": []}"), {{2, 3, W, "has no \"name\""}}},
      {"PresetNameNotAString", inModes("  {\n   \"name\": 5}"),
       {{3, 12, W, "the log shows it as \"5\""}}},
      {"PresetMemberIgnored", inModes("  {\"name\": \"p\",\n   \"colour\": 1}"),
       {{3, 14, W, "\"colour\" is ignored"}}},
      {"LedsNotAnArray", inModes("  {\"name\": \"p\",\n   \"leds\": {}}"),
       {{3, 12, E, "\"leds\" must be an array"}}},
      {"MessagesNotAnArray", inModes("  {\"name\": \"p\",\n   \"messages\": 3}"),
       {{3, 16, E, "\"messages\" must be an array"}}},

      // LED entries.
      {"LedEntryNotAnObject", inLeds("  7"), {{2, 3, E, "LED entry skipped: it must be an object"}}},
      {"LedEntryMissingMembers", inLeds("  {\"pattern\": \"1\"}"),
       {{2, 3, E, "LED entry skipped: missing \"id\", \"interval\""}}},
      {"PatternNotAString", inLeds("  {\"id\": \"wifi\",\n   \"pattern\": [\"1\"], \"interval\": 5}"),
       {{3, 15, E, "\"pattern\" must be a string"}}},
      {"SkippedEntryGetsNoPatternWarning", inLeds("  {\"pattern\": \"1x\", \"interval\": 5,\n   \"id\": \"blue\"}"),
       {{3, 10, E, "unknown LED \"blue\""}}},
      {"UnknownLedId", inLeds("  {\"pattern\": \"1\", \"interval\": 5,\n   \"id\": \"blue\"}"),
       {{3, 10, E, "unknown LED \"blue\"; the LEDs are \"bluepower\", \"redpower\", \"shutter\" "
                   "and \"wifi\""}}},
      {"LedIdNotAString", inLeds("  {\"pattern\": \"1\", \"interval\": 5,\n   \"id\": 3}"),
       {{3, 10, E, "unknown LED 3; the LEDs are"}}},
      {"LedIdEmpty", inLeds("  {\"pattern\": \"1\", \"interval\": 5,\n   \"id\": \"\"}"),
       {{3, 10, E, "unknown LED \"\"; the LEDs are"}}},
      {"LedIdInCapitals", inLeds("  {\"pattern\": \"1\", \"interval\": 5,\n   \"id\": \"WiFi\"}"),
       {{3, 10, E, "unknown LED \"WiFi\"; did you mean \"wifi\"?"}}},
      {"LedIdWithATrailingSpace", inLeds("  {\"pattern\": \"1\", \"interval\": 5,\n   \"id\": \"wifi \"}"),
       {{3, 10, E, "unknown LED \"wifi \"; did you mean \"wifi\"?"}}},
      {"LedIdMisspelt", inLeds("  {\"pattern\": \"1\", \"interval\": 5,\n   \"id\": \"shuter\"}"),
       {{3, 10, E, "did you mean \"shutter\"?"}}},
      {"PatternStepsThatHoldTheLevel", inLeds("  {\"id\": \"wifi\", \"interval\": 5,\n   \"pattern\": \"1-0.-\"}"),
       {{3, 15, W, "pattern steps \"-.\" are neither '0' nor '1'"}}},
      {"PatternBeyondAsciiPlaysEachByte",
       inLeds("  {\"id\": \"wifi\", \"interval\": 5,\n   \"pattern\": \"1\xc3\xa9" "0\"}"),
       {{3, 15, W, "pattern \"1\xc3\xa9" "0\" plays as 4 steps, one per byte: '1' '\\xc3' "
                   "'\\xa9' '0'"}}},
      {"PatternWithABrokenSequenceNeverPrintsIt",
       inLeds("  {\"id\": \"wifi\", \"interval\": 5,\n   \"pattern\": \"1\xc3\"}"),
       {{3, 15, W, "pattern \"1\\xc3\" plays as 2 steps, one per byte: '1' '\\xc3'"}}},
      {"ColumnsCountCharactersNotBytes",
       inLeds("  {\"id\": \"wifi\", \"pattern\": \"\xc3\xa9t\xc3\xa9\", \"interval\": 0}"),
       {{2, 48, E, "\"interval\" must be a whole number"}}},
      {"EmptyPattern", inLeds("  {\"id\": \"wifi\", \"interval\": 5,\n   \"pattern\": \"\"}"),
       {{3, 15, W, "empty pattern"}}},
      {"SecondEntryForTheSameLed",
       inLeds("  {\"id\": \"wifi\", \"pattern\": \"1\", \"interval\": 5},\n"
              "  {\"id\": \"wifi\", \"pattern\": \"0\", \"interval\": 5}"),
       {{3, 3, W, "second entry for \"wifi\""}}},
      {"SkippedSecondEntryReplacesNothing",
       inLeds("  {\"id\": \"wifi\", \"pattern\": \"1\", \"interval\": 5},\n"
              "  {\"id\": \"wifi\", \"pattern\": \"0\", \"interval\": 0}"),
       {{3, 46, E, "\"interval\" must be a whole number"}}},
      {"LedEntryMemberIgnored",
       inLeds("  {\"id\": \"wifi\", \"pattern\": \"1\", \"interval\": 5,\n   \"colour\": \"red\"}"),
       {{3, 14, W, "\"colour\" is ignored"}}},

      // Messages.
      {"MessageNotAnObject", inMessages("  7"), {{2, 3, E, "message not sent"}}},
      // The program sends every object, so a doubtful msg_id is at most a warning.
      {"MessageWithoutMsgId", inMessages("  {\"type\": \"x\"}"), {{2, 3, W, "integer \"msg_id\""}}},
      {"MessageWithOwnToken", inMessages("  {\"msg_id\": 2,\n   \"token\": 7}"),
       {{3, 13, W, "own \"token\""}}},
      {"MessageMembersAreAllSent", inMessages("  {\"msg_id\": 2, \"type\": \"x\", \"param\": 1}"), {}},

      // File order, not the order the checks visit things in: members of an object
      // are visited by name, and a preset's name is checked after its members.
      {"FindingsInFileOrder", inRoot("  \"record\": 3,\n  \"capture\": 4"),
       {{2, 13, E, "mode \"record\""}, {3, 14, E, "mode \"capture\""}}},
      {"FindingsInOnePresetInFileOrder", inModes("  {\"colour\": 1, \"leds\": 3}"),
       {{2, 3, W, "has no \"name\""}, {2, 14, W, "\"colour\" is ignored"},
        {2, 25, E, "\"leds\" must be an array"}}},
      // Setting changes against the camera given with --camera: warnings, as the
      // program sends them as written and the camera refuses them.
      {"CameraValueNotOffered",
       inMessages("  {\"msg_id\": 2, \"type\": \"video_resolution\",\n   \"param\": \"1920x1080 30P\"}"),
       {{3, 13, W, "\"1920x1080 30P\" is not among the camera's values for \"video_resolution\": it "
                   "refuses this message; the closest it offers is \"1920x1080 30P 16:9\""}}, kCamera},
      {"CameraClosestValueByLetters",
       inMessages("  {\"msg_id\": 2, \"type\": \"video_resolution\",\n   \"param\": \"1280x720 120p\"}"),
       {{3, 13, W, "the closest it offers is \"1280x720 120P 16:9\""}}, kCamera},
      {"CameraValueNotAString",
       inMessages("  {\"msg_id\": 2, \"type\": \"osd_enable\",\n   \"param\": true}"),
       {{3, 13, W, "true is not among the camera's values for \"osd_enable\""}}, kCamera},
      {"CameraValueNearNoneOfItsValues",
       inMessages("  {\"msg_id\": 2, \"type\": \"video_resolution\",\n   \"param\": \"automatic\"}"),
       {{3, 13, W, "\"automatic\" is not among the camera's values for \"video_resolution\": it "
                   "refuses this message; none of its values is near this one"}}, kCamera},
      {"CameraChangeWithoutAValue", inMessages("  {\"msg_id\": 2, \"type\": \"osd_enable\"}"),
       {{2, 3, W, "no \"param\" is not among the camera's values"}}, kCamera},
      {"CameraSettingListingNoValues",
       inMessages("  {\"msg_id\": 2, \"type\": \"camera_clock\",\n   \"param\": \"13:00\"}"),
       {{3, 13, W, "it lists none"}}, kCamera},
      // The camera takes text of its own for one, and lists nothing for the other.
      {"CameraFreeTextSetting",
       inMessages("  {\"msg_id\": 2, \"type\": \"camera_date\",\n   \"param\": \"2026-12-25\"}"), {},
       kCamera},
      {"CameraSettingWithOptionsUnknown",
       inMessages("  {\"msg_id\": 2, \"type\": \"wifi_name\",\n   \"param\": \"desk\"}"), {},
       kCamera},
      {"CameraUnknownSetting", inMessages("  {\"msg_id\": 2, \"param\": \"on\",\n   \"type\": \"low_light\"}"),
       {{3, 12, W, "the camera does not list a setting \"low_light\": it may take it all the same, "
                   "as cameras take some settings they do not list, or refuse this message"}}, kCamera},
      {"CameraMisspeltSetting", inMessages("  {\"msg_id\": 2, \"param\": \"on\",\n   \"type\": \"osd_enabled\"}"),
       {{3, 12, W, "does not list a setting \"osd_enabled\"; did you mean \"osd_enable\"?"}}, kCamera},
      {"CameraChangeWithoutASetting", inMessages("  {\"msg_id\": 2, \"param\": \"on\"}"),
       {{2, 3, W, "without a string \"type\""}}, kCamera},
      {"CameraReadOnlySetting", inMessages("  {\"msg_id\": 2, \"param\": \"A1\",\n   \"type\": \"serial_number\"}"),
       {{3, 12, W, "\"serial_number\" is read-only on the camera"}}, kCamera},
      {"CameraTakesTheChange",
       inMessages("  {\"msg_id\": 2, \"type\": \"video_resolution\", \"param\": \"1280x720 120P 16:9\"},\n"
                  "  {\"msg_id\": 2, \"type\": \"osd_enable\", \"param\": \"off\"}"), {}, kCamera},
      // Only setting changes are judged; one written 2.0 is not taken for one.
      {"CameraLeavesOtherMessages",
       inMessages("  {\"msg_id\": 1, \"type\": \"low_light\"}, {\"msg_id\": 9, \"param\": \"x\"},\n"
                  "  {\"type\": \"x\",\n   \"msg_id\": 2.0}"),
       {{4, 14, W, "is a real number, not an integer"}}, kCamera},
      // Values under the camera's own video standard, not the plain list.
      {"PalCameraTakesAPalResolution",
       inMessages("  {\"msg_id\": 2, \"type\": \"video_resolution\",\n   \"param\": \"1280x720 48P 16:9\"}"), {},
       kPalCamera},
      {"PalCameraRefusesAnNtscResolution",
       inMessages("  {\"msg_id\": 2, \"type\": \"video_resolution\",\n   \"param\": \"1280x720 120P 16:9\"}"),
       {{3, 13, W, "\"1280x720 120P 16:9\" is not among the camera's values for \"video_resolution\": it "
                   "refuses this message; the closest it offers is \"1280x720 48P 16:9\""}}, kPalCamera},
      // Judged under what the preset's earlier changes set, as the camera holds it.
      {"PalCameraSetToNtscTakesAnNtscResolution",
       inMessages("  {\"msg_id\": 2, \"type\": \"video_standard\", \"param\": \"NTSC\"},\n"
                  "  {\"msg_id\": 2, \"type\": \"video_resolution\", \"param\": \"1280x720 120P 16:9\"}"), {},
       kPalCamera},
      {"SetBackToPalRefusesAnNtscResolution",
       inMessages("  {\"msg_id\": 2, \"type\": \"video_standard\", \"param\": \"NTSC\"},\n"
                  "  {\"msg_id\": 2, \"type\": \"video_standard\", \"param\": \"PAL\"},\n"
                  "  {\"msg_id\": 2, \"type\": \"video_resolution\",\n   \"param\": \"1280x720 120P 16:9\"}"),
       {{5, 13, W, "\"1280x720 120P 16:9\" is not among the camera's values for \"video_resolution\": it "
                   "refuses this message; the closest it offers is \"1280x720 48P 16:9\""}}, kPalCamera},
      {"ARefusedChangeLeavesTheValueInForce",
       inMessages("  {\"msg_id\": 2, \"type\": \"video_standard\",\n   \"param\": \"ntsc\"},\n"
                  "  {\"msg_id\": 2, \"type\": \"video_resolution\", \"param\": \"1280x720 48P 16:9\"}"),
       {{3, 13, W, "\"ntsc\" is not among the camera's values for \"video_standard\""}}, kPalCamera},
      {"EachPresetStartsFromTheDocumentsValues",
       "{\"capture\": {\"modes\": [\n"
       "  {\"name\": \"a\", \"messages\": [{\"msg_id\": 2, \"type\": \"video_standard\", \"param\": \"NTSC\"}]},\n"
       "  {\"name\": \"b\", \"messages\": [{\"msg_id\": 2, \"type\": \"video_resolution\",\n"
       "   \"param\": \"1280x720 120P 16:9\"}]}]}}",
       {{4, 13, W, "\"1280x720 120P 16:9\" is not among the camera's values for \"video_resolution\""}},
       kPalCamera},
      // Refused while the preset's own 513 or 259 has the camera recording or
      // showing its viewfinder, as its document says.
      {"RecordingCameraRefusesAListedSettingAfter513",
       inMessages("  {\"msg_id\": 513},\n  {\"msg_id\": 2, \"param\": \"1280x720 120P 16:9\",\n"
                  "   \"type\": \"video_resolution\"}"),
       {{4, 12, W, "the camera refuses to change \"video_resolution\" while it records (after this "
                   "preset's 513), with -14: it refuses this message"}}, kRecordingCamera},
      {"RecordingCameraTakesAnotherSetting",
       inMessages("  {\"msg_id\": 513},\n  {\"msg_id\": 2, \"type\": \"osd_enable\", \"param\": \"off\"}"),
       {}, kRecordingCamera},
      {"RecordingCameraTakesItOnceStopped",
       inMessages("  {\"msg_id\": 513}, {\"msg_id\": 514},\n"
                  "  {\"msg_id\": 2, \"type\": \"video_resolution\", \"param\": \"1280x720 120P 16:9\"}"),
       {}, kRecordingCamera},
      {"ViewfinderRefusesEverySetting",
       inMessages("  {\"msg_id\": 259, \"param\": \"none_force\"},\n  {\"msg_id\": 2, \"param\": \"off\",\n"
                  "   \"type\": \"osd_enable\"}"),
       {{4, 12, W, "the camera refuses to change \"osd_enable\" while its viewfinder runs (after this "
                   "preset's 259), with -21"}}, kRecordingCamera},
      {"ViewfinderStoppedTakesIt",
       inMessages("  {\"msg_id\": 259}, {\"msg_id\": 260},\n  {\"msg_id\": 2, \"type\": \"osd_enable\", \"param\": \"off\"}"),
       {}, kRecordingCamera},
      {"CameraSayingNothingTakesChangesWhileRecording",
       inMessages("  {\"msg_id\": 513},\n  {\"msg_id\": 2, \"type\": \"osd_enable\", \"param\": \"off\"}"),
       {}, kCamera},
      {"CameraAbsentChecksNoSetting", inMessages("  {\"msg_id\": 2, \"type\": \"low_light\", \"param\": 1}"), {}},

      {"CarriageReturnsAndComments",
       "// presets\r\n{\"capture\": {\"modes\": [\r\n  /* first */ 5\r\n]}}",
       {{3, 15, E, "preset 0 of \"capture\" must be an object"}}},
  };
  // clang-format on

  for (const char* bad :
       {"0", "-5", "2147483648", "100.5", "1e-400", "\"100\"", "true", "null", "[5]"}) {
    all.push_back({std::string("IntervalRejected_") + bad,
                   withInterval(bad),
                   {{3, 16, E,
                     "\"interval\" must be a whole number of milliseconds from 1 to "
                     "2147483647"}}});
  }
  for (const char* good : {"1", "2147483647", "100.0", "1e2"}) {
    all.push_back({std::string("IntervalAccepted_") + good, withInterval(good), {}});
  }
  for (const char* bad : {"\"2\"", "true", "null", "{}"}) {
    all.push_back({std::string("MsgIdNotAnInteger_") + bad,
                   inMessages("  {\"type\": \"x\",\n   \"msg_id\": " + std::string(bad) + "}"),
                   {{3, 14, W, "integer \"msg_id\""}}});
  }
  // A real msg_id is sent as the writer writes it, which is not always as written.
  const std::vector<std::pair<const char*, const char*>> realIds = {
      {"2.0", "\"msg_id\" 2.0 is a real number, not an integer: it is sent as 2.0"},
      {"2e0", "\"msg_id\" 2e0 is a real number, not an integer: it is sent as 2.0"},
      {"2.5", "\"msg_id\" 2.5 is a real number, not an integer: it is sent as 2.5"},
      {"-9223372036854775809",
       "\"msg_id\" -9223372036854775809 is beyond the 64-bit integers the program reads, so it "
       "is read as a real number: it is sent as -9.2233720368547758e+18"},
  };
  for (const auto& [real, message] : realIds) {
    all.push_back({std::string("MsgIdWrittenAsReal_") + real,
                   inMessages("  {\"type\": \"x\",\n   \"msg_id\": " + std::string(real) + "}"),
                   {{3, 14, W, message}}});
  }
  for (const char* good :
       {"0", "-1", "4294967295", "-9223372036854775808", "18446744073709551615"}) {
    // Against a camera too, which looks at every message's msg_id.
    all.push_back({std::string("MsgIdAccepted_") + good,
                   inMessages("  {\"msg_id\": " + std::string(good) + "}"),
                   {},
                   kCamera});
  }
  addSentDifferentlyCases(all);
  addNestingAndEncodingCases(all);
  return all;
}

// Writes the findings as text for a failing test, one to a line, such as "  3:16 error: " followed
// by the message. The line map must be built from the same text the findings came from, since
// their offsets mean nothing in another. No findings give an empty string.
std::string describe(const std::vector<Finding>& findings, const LineMap& lines) {
  std::string out;
  for (const Finding& f : findings) {
    // A finding carries just an offset into the text; line and column are worked out here and in
    // the test by the same call, so the printed places can be compared directly with those in the
    // rows.
    const TextPosition at = lines.positionOf(f.offset);
    out += "  " + std::to_string(at.line) + ":" + std::to_string(at.column) +
           (f.severity == Severity::kError ? " error: " : " warning: ") + f.message + "\n";
  }
  return out;
}

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Holds no state of its own; it only ties the tests to their parameter type. gtest makes a new
// object for each row, so nothing carries over from one to the next.
class FindingTable : public testing::TestWithParam<Case> {};

TEST_P(FindingTable, ReportsEachFindingAtItsPlace) {
  const Case& c = GetParam();
  std::vector<settings::CameraSetting> camera;
  settings::CameraBehaviour behaviour;
  std::string problem;
  ASSERT_TRUE(!c.camera || settings::readSettingsDocument(c.camera, camera, problem, &behaviour))
      << problem;
  const CheckedConfig checked = checkConfigText(c.text, c.camera ? &camera : nullptr, &behaviour);
  const LineMap lines(c.text);
  SCOPED_TRACE("findings:\n" + describe(checked.findings, lines));
  ASSERT_EQ(c.findings.size(), checked.findings.size());
  for (std::size_t i = 0; i < c.findings.size(); ++i) {
    const Expected& want = c.findings[i];
    const Finding& got = checked.findings[i];
    const TextPosition at = lines.positionOf(got.offset);
    EXPECT_EQ(want.line, at.line) << "finding " << i;
    EXPECT_EQ(want.column, at.column) << "finding " << i;
    EXPECT_EQ(want.severity, got.severity) << "finding " << i;
    EXPECT_NE(std::string::npos, got.message.find(want.messagePart))
        << "finding " << i << " wants \"" << want.messagePart << "\"";
  }
}

// Makes a name gtest accepts, which means letters, digits and '_'. IntervalRejected_100.5 becomes
// IntervalRejected_100_5, and IntervalRejected_-5 becomes IntervalRejected__5. gtest also refuses
// two tests of one name in a suite, so rows must still differ after this step.
std::string testName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char c : info.param.name) {
    // The cast is needed because std::isalnum is undefined for negative values, and a plain char
    // beyond ASCII is negative where char is signed. An underscore is not alphanumeric, but it is
    // replaced by itself.
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name;
}

// ValuesIn copies the rows, so the temporary vector from cases() may go away. A single row can be
// run by its full name, for example Kinds/FindingTable.ReportsEachFindingAtItsPlace/CleanConfig.
INSTANTIATE_TEST_SUITE_P(Kinds, FindingTable, testing::ValuesIn(cases()), testName);

// The parsed flag is tested apart from the findings. The second text ends where a value is due,
// and the third has an opening brace where a member name is due, so neither is JSON.
TEST(CheckConfig, ParsesOnlyWhatTheReaderAccepts) {
  EXPECT_TRUE(checkConfigText(kCleanConfig).parsed);
  EXPECT_FALSE(checkConfigText("{\"capture\": ").parsed);
  EXPECT_FALSE(checkConfigText(std::string(5000, '{')).parsed);
}

// The program reads at most kLargestLoadedConfigBytes: one byte more loads nothing.
TEST(CheckConfig, AFileLargerThanTheProgramReadsIsAnErrorWhereItGetsTooLarge) {
  // A valid configuration with a string to be padded out. It is not free of findings: its list of
  // modes is empty and "notes" is no mode's section, both of which are warnings. That is why the
  // test asks whether there are errors and not whether the findings are empty.
  const std::string head = "{\"capture\": {\"modes\": []}, \"notes\": \"";
  const std::string tail = "\"}";
  // The filler takes what the head and tail leave over. The head is 37 bytes and the tail 2, so
  // with a limit of 4194304 the string gets 4194265 letters and the file comes to exactly the
  // limit.
  const std::string atLimit =
      head + std::string(kLargestLoadedConfigBytes - head.size() - tail.size(), 'x') + tail;
  // Guards the sum above: if it were off by one, the two checks that follow would no longer stand
  // on either side of the limit.
  ASSERT_EQ(atLimit.size(), kLargestLoadedConfigBytes);
  EXPECT_FALSE(hasErrors(checkConfigText(atLimit).findings));

  // The added byte is a newline after the closing brace, white space that would be accepted in a
  // smaller file. Nothing but the size can therefore be the reason for the error.
  const CheckedConfig checked = checkConfigText(atLimit + "\n");
  EXPECT_FALSE(checked.parsed);
  // The size error comes alone. The warnings the same text draws at the limit are absent, because
  // nothing is parsed and so nothing further is judged.
  ASSERT_EQ(checked.findings.size(), 1u);
  EXPECT_EQ(checked.findings[0].severity, Severity::kError);
  // Offsets count from 0, so the limit itself is the offset of the first byte too many, here the
  // newline. The cast makes both sides signed for the comparison.
  EXPECT_EQ(checked.findings[0].offset, static_cast<std::ptrdiff_t>(kLargestLoadedConfigBytes));
  // The number is spelled out in the expected text, so a change to kLargestLoadedConfigBytes needs
  // a change here too.
  EXPECT_NE(checked.findings[0].message.find("past 4194304 bytes, the most the program reads"),
            std::string::npos);
}

// The program counts values before it parses: one more than it reads loads nothing.
TEST(CheckConfig, AFileOfMoreValuesThanTheProgramReadsIsAnErrorAtTheFirstTooMany) {
  // Gives a list of zeros without its brackets: zeros(3) is 0,0,0 and zeros(0) is empty. The comma
  // goes before each element but the first, so none trails at the end, which would draw a finding
  // of its own.
  const auto zeros = [](std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += i == 0 ? "0" : ",0";
    return list;
  };
  // The top object, "capture", its "modes" and the "notes" array are four values.
  const std::string head = "{\"capture\": {\"modes\": []}, \"notes\": [";
  // Four values come from the head, so the zeros may fill up the rest: with a limit of 65536 there
  // are 65532 of them, and the file holds exactly the limit. Member names are not counted as
  // values.
  const std::string atLimit = head + zeros(kMostConfigValues - 4) + "]}";
  EXPECT_FALSE(hasErrors(checkConfigText(atLimit).findings));

  // One zero more than above, which makes the last one the value past the limit. The text is
  // otherwise the same, so the error can only come from the count.
  const std::string text = head + zeros(kMostConfigValues - 3) + "]}";
  const CheckedConfig checked = checkConfigText(text);
  EXPECT_FALSE(checked.parsed);
  ASSERT_EQ(checked.findings.size(), 1u);
  EXPECT_EQ(checked.findings[0].severity, Severity::kError);
  // The text ends in a zero, a bracket and a brace, so the last zero is three bytes before the
  // end. The finding must point at that value, not at the array that holds it or at the end of the
  // file.
  EXPECT_EQ(checked.findings[0].offset, static_cast<std::ptrdiff_t>(text.size() - 3));
  EXPECT_NE(checked.findings[0].message.find("loads no file of more than 65536 values"),
            std::string::npos);
}

// Only a message's own members are the session's: a name cut to "token" deeper
// inside is just a name.
TEST(CheckConfig, ANameCutToTokenInsideAMessagesValueIsOnlyCut) {
  // The doubled backslash puts the JSON escape into the text, not a raw NUL byte. The name stands
  // one level below the message, inside the value of "param", which is what sets it apart from the
  // row NameWithANulIsSentAsTheToken.
  const CheckedConfig checked =
      checkConfigText(inMessages("  {\"msg_id\": 2, \"param\": {\"token\\u0000\": 1}}"));
  ASSERT_EQ(checked.findings.size(), 1u);
  // Compared as a whole, unlike in the table, because the point is what the message leaves out. A
  // search for a part would still pass if the words about the session's own token were added after
  // it.
  EXPECT_EQ(checked.findings[0].message,
            "member name \"token\\x00\" holds a NUL: it is sent cut there, as \"token\"");
}

// A value of a megabyte against an option of sixty kilobytes took minutes when
// the closest value was counted out in full.
TEST(CheckAgainstCamera, AValueFarLongerThanEveryOptionIsJudgedAtOnce) {
  const std::string option(60 << 10, 'y');
  const std::string camera =
      R"({"format": "tovrin-camera-settings", "version": 1, "settings": [
      {"name": "long_text", "value": "", "permission": "settable", "options": [")" +
      option + "\"]}]}";
  std::vector<settings::CameraSetting> settings;
  std::string problem;
  ASSERT_TRUE(settings::readSettingsDocument(camera, settings, problem)) << problem;

  const std::string text = inMessages("  {\"msg_id\": 2, \"type\": \"long_text\", \"param\": \"" +
                                      std::string(1 << 20, 'x') + "\"}");
  const auto start = std::chrono::steady_clock::now();
  const CheckedConfig checked = checkConfigText(text, &settings);
  const auto took = std::chrono::steady_clock::now() - start;

  ASSERT_EQ(checked.findings.size(), 1u);
  EXPECT_NE(checked.findings[0].message.find("none of its values is near this one"),
            std::string::npos);
  EXPECT_LT(took, std::chrono::seconds(10));
}

}  // namespace

// The rows, named as the test cases are, for the schema's test to check the schema
// against each of them.
std::vector<FindingTableRow> findingTableRows() {
  // The caller gets copies of the names and texts, independent of the table used by the tests
  // here. The expected findings and the camera are not passed on, so rows that differ only in
  // their camera look alike to the schema's test.
  std::vector<FindingTableRow> rows;
  // testName() takes gtest's parameter record, so one is made up from the row and the index 0. The
  // index is not used for the name, so the same value does for all rows and the names match those
  // of the test cases.
  for (const Case& c : cases()) rows.push_back({testName({c, 0}), c.text});
  return rows;
}

}  // namespace tovrin::check
