// What the loader makes of a file's bytes: the text the reader is given, how far
// reading got, the value, and what the program leaves out, with the places the
// checker reports them at.

#include <gtest/gtest.h>
#include <json/reader.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "presets/ConfigLoader.h"
#include "presets/PresetRules.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace tovrin {

namespace {

// Comments and a leading byte-order mark become spaces; every other byte stays.
struct BlankingCase {
  const char* name;
  std::string text;
  std::string blanked;
  // Length of the byte-order mark found at the very start: 3 for EF BB BF, 0 when the mark stands
  // later in the text or is cut short.
  std::size_t markBytes;
};

// GoogleTest finds this through the parameter's namespace, so it has to stay beside the type. A
// failure then names the case instead of dumping its raw bytes.
void PrintTo(const BlankingCase& c, std::ostream* out) { *out << c.name; }

class ReaderText : public testing::TestWithParam<BlankingCase> {};

TEST_P(ReaderText, KeepsEveryByteButTheCommentsAndTheMark) {
  const BlankingCase& c = GetParam();
  const LoadedConfig loaded = loadConfigText(c.text);
  EXPECT_EQ(c.blanked, loaded.text);
  // Equal length is what lets an offset in the blanked text serve as an offset in the file: the
  // cases further down expect offsets counted in the file's own bytes.
  EXPECT_EQ(c.text.size(), loaded.text.size());
  EXPECT_EQ(c.markBytes, loaded.markBytes);
}

// The names given here become test names, so each has to be unique and made of letters and digits.
// In the first case the four bytes "// a" turn into four spaces; with the space already before
// them, five stand between the 1 and the line break, and the 2 keeps its offset of 7.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReaderText,
    testing::Values(
        BlankingCase{"LineCommentEndsBeforeItsLineBreak", "1 // a\n2", "1     \n2", 0},
        BlankingCase{"LineCommentBeforeCarriageReturn", "1 //a\r\n2", "1    \r\n2", 0},
        BlankingCase{"LineCommentAtTheEnd", "1 //", "1   ", 0},
        BlankingCase{"BlockCommentKeepsItsLineBreaks", "[/* a\r\nb */1]", "[    \r\n    1]", 0},
        BlankingCase{"SlashesInAStringAreText", R"({"a//b": "/*"} //)", R"({"a//b": "/*"}   )", 0},
        BlankingCase{"EscapedQuoteDoesNotEndTheString", R"(["\"//", 1] /**/)",
                     R"(["\"//", 1]     )", 0},
        BlankingCase{"UnterminatedBlockCommentIsLeftForTheReader", "1 /* a", "1 /* a", 0},
        BlankingCase{"LoneSlashIsLeftForTheReader", "1 / 2", "1 / 2", 0},
        BlankingCase{"StarSlashInsideALineCommentIsText", "1 // */\n/* // */2",
                     "1      \n        2", 0},
        BlankingCase{"UnterminatedStringIsLeftAlone", "\"a // b", "\"a // b", 0},
        BlankingCase{"LeadingByteOrderMarkBecomesSpaces", "\xEF\xBB\xBF{}", "   {}", 3},
        BlankingCase{"ByteOrderMarkAloneBecomesSpaces", "\xEF\xBB\xBF", "   ", 3},
        BlankingCase{"ByteOrderMarkThenAComment", "\xEF\xBB\xBF/**/{}", "       {}", 3},
        BlankingCase{"ByteOrderMarkLaterIsText", "{} \xEF\xBB\xBF", "{} \xEF\xBB\xBF", 0},
        BlankingCase{"PartOfAByteOrderMarkIsText", "\xEF\xBB", "\xEF\xBB", 0}),
    [](const testing::TestParamInfo<BlankingCase>& info) { return info.param.name; });

struct ExpectedLeftOut {
  LeftOutWhy why;
  // Byte offset in the file where the depth limit is passed. That can lie well inside the part
  // left out: for a message it is the value that goes too deep, not the message's opening brace.
  std::ptrdiff_t offset;
  // For a message.
  std::string mode;
  // Both indexes count from 0 in the lists as the file has them. For LeftOutWhy::kNestedTooDeep,
  // which concerns no message, the mode is "" and both are 0.
  unsigned preset;
  unsigned message;
};

// One file and the whole answer expected for it. The bytes go through loadConfigText() and,
// written to disk, through loadConfigFile(), and both must give this same answer.
struct LoadCase {
  std::string name;
  bool onDisk;  // false: no file at all
  std::string bytes;
  ConfigStatus status;
  // Offset of the first byte or value past a bound, or 0 when neither the size nor the value bound
  // was passed.
  std::ptrdiff_t boundOffset;
  // nullptr skips this comparison, while the text "null" demands a JSON null. It is skipped for
  // the largest files, and where `kept` or `leftOut` already shows what matters.
  const char* root;                         // JSON of the value as parsed
  // A mode whose list is empty still has an entry, with 0, as in ByteOrderMark; a file without any
  // list of modes gives an empty map, as in EmptyObject.
  std::map<std::string, unsigned> presets;  // presets decoded, by mode
  std::vector<ExpectedLeftOut> leftOut;
  std::string kept;  // JSON of what the program keeps; "" when not compared
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

// Expected values are parsed and then compared as values, so member order and spacing in the cases
// don't matter. A case whose JSON is mistyped fails here rather than comparing against half a
// value.
Json::Value parsedJson(const char* json) {
  Json::Reader reader;
  Json::Value value;
  EXPECT_TRUE(reader.parse(json, value)) << json;
  return value;
}

// Puts `inner` inside the innermost of `depth` arrays: nested(2, "1") is "[[1]]". The first '[' is
// at offset 0 and `inner` starts at offset `depth`, which the expected offsets rely on.
std::string nested(int depth, const std::string& inner) {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// manyZeros(3) is "0,0,0". The list starts out with one zero, so `count` has to be at least 1.
std::string manyZeros(std::size_t count) {
  std::string list = "0";
  for (std::size_t i = 1; i < count; ++i) list += ",0";
  return list;
}

// The cases are added one by one because several build their text from named pieces, from whose
// lengths the expected offsets are worked out.
std::vector<LoadCase> loadCases() {
  std::vector<LoadCase> all;
  const auto add = [&all](LoadCase c) { all.push_back(std::move(c)); };

  add({"FileWithComments",
       true,
       "// presets\n{ \"record\": /* none yet */ {\"modes\": [{\"name\": \"v\"}]} }\n",
       ConfigStatus::kLoaded,
       0,
       R"({"record": {"modes": [{"name": "v"}]}})",
       {{"record", 1}},
       {},
       R"({"record": {"modes": [{"name": "v"}]}})"});
  add({"ByteOrderMark",
       true,
       "\xEF\xBB\xBF{\"capture\": {\"modes\": []}}",
       ConfigStatus::kLoaded,
       0,
       R"({"capture": {"modes": []}})",
       {{"capture", 0}},
       {},
       R"({"capture": {"modes": []}})"});
  add({"EmptyObject", true, "{}", ConfigStatus::kLoaded, 0, "{}", {}, {}, "{}"});
  add({"MissingFile", false, "", ConfigStatus::kNoFile, 0, "null", {}, {}, "null"});
  add({"EmptyFile", true, "", ConfigStatus::kNoValue, 0, "null", {}, {}, "null"});
  add({"NothingButCommentsAndAMark",
       true,
       "\xEF\xBB\xBF// later\n/* */",
       ConfigStatus::kNoValue,
       0,
       "null",
       {},
       {},
       "null"});
  // The value as far as the reader got, as the program logs it.
  add({"InvalidJson",
       true,
       R"({"record": {"modes": [{"name": "a"}]}, "capture": x})",
       ConfigStatus::kNotJson,
       0,
       R"({"capture": null, "record": {"modes": [{"name": "a"}]}})",
       {{"record", 1}},
       {},
       R"({"capture": null, "record": {"modes": [{"name": "a"}]}})"});
  // Too much nesting leaves null, unlike InvalidJson above, where what was read before the error
  // stays. One array more than the limit is enough.
  add({"NestedPastTheReader",
       true,
       nested(kReaderDepthLimit + 1, ""),
       ConfigStatus::kTooDeepForReader,
       0,
       "null",
       {},
       {},
       "null"});
  {
    // The two quotes count as bytes too, hence the 2 taken off: the text is exactly as long as the
    // bound. Being one string, it is a single value and comes nowhere near the bound on values.
    const std::string mostBytes = "\"" + std::string(kLargestLoadedConfigBytes - 2, 'x') + "\"";
    add({"AtTheSizeBound", true, mostBytes, ConfigStatus::kLoaded, 0, nullptr, {}, {}, ""});
    // The added space leaves the JSON valid, so only the size can be the reason for refusing it.
    // Offsets start at 0, so the first byte past the bound has the bound itself as its offset.
    add({"PastTheSizeBound",
         true,
         mostBytes + " ",
         ConfigStatus::kTooLarge,
         static_cast<std::ptrdiff_t>(kLargestLoadedConfigBytes),
         "null",
         {},
         {},
         "null"});
  }
  {
    // The array is a value, then each of its elements.
    const std::string atBound = "[" + manyZeros(kMostConfigValues - 1) + "]";
    // With the array counted, this is one value more than the bound. The last byte is ']' and the
    // one before it the last zero, so the value that goes too far lies at size() - 2.
    const std::string pastBound = "[" + manyZeros(kMostConfigValues) + "]";
    add({"AtTheValueBound", true, atBound, ConfigStatus::kLoaded, 0, nullptr, {}, {}, ""});
    add({"PastTheValueBound",
         true,
         pastBound,
         ConfigStatus::kTooManyValues,
         static_cast<std::ptrdiff_t>(pastBound.size() - 2),
         "null",
         {},
         {},
         "null"});
  }
  {
    // The message is level 1 of itself, and each '[' one more: the eighth is
    // where it gets deeper than kMessageDepthLimit.
    const std::string head =
        R"({"record": {"modes": [{"name": "v", "messages": [{"msg_id": 2}, {"p": )";
    // The first '[' lies at head.size(), so the eighth is 7 further on. The outer two messages are
    // there to show that only the middle one goes: in what is kept, msg_id 3 moves from index 2 to
    // index 1, while the report keeps the index the file gave.
    const std::string text = head + nested(8, "1") + "}, {\"msg_id\": 3}]}]}}";
    add({"MessageNestedTooDeepIsLeftOut",
         true,
         text,
         ConfigStatus::kLoaded,
         0,
         nullptr,
         {{"record", 1}},
         {{LeftOutWhy::kMessageTooDeep, static_cast<std::ptrdiff_t>(head.size() + 7), "record", 0,
           1}},
         R"({"record": {"modes": [{"name": "v", "messages": [{"msg_id": 2}, {"msg_id": 3}]}]}})"});
  }
  {
    // "notes" is level 3: the eleventh '[' is level 13, and what it holds is left out.
    const std::string head = R"({"record": {"notes": )";
    // The arrays take offsets 0 to 10 after `head`, so the 1 is at 11 and, past the comma and the
    // space, the 2 is at 14. Each value left out gets an entry of its own, even when both come
    // from the same array.
    const std::string text = head + nested(11, "1, 2") + "}}";
    // All eleven arrays stay, since the innermost is still within the limit; it only ends up
    // empty.
    const std::string keptNotes = nested(11, "");
    add({"ValuesNestedTooDeepAreLeftOut",
         true,
         text,
         ConfigStatus::kLoaded,
         0,
         nullptr,
         {},
         {{LeftOutWhy::kNestedTooDeep, static_cast<std::ptrdiff_t>(head.size() + 11), "", 0, 0},
          {LeftOutWhy::kNestedTooDeep, static_cast<std::ptrdiff_t>(head.size() + 14), "", 0, 0}},
         R"({"record": {"notes": )" + keptNotes + "}}"});
    // The bare x makes the parse fail, yet the part read before it is trimmed in the same way and
    // reported at the same offset. "capture" is there as null because its name had been read when
    // its value failed.
    add({"ValuesNestedTooDeepAreLeftOutOfAFileThatDoesNotParse",
         true,
         head + nested(11, "1") + "}, \"capture\": x}",
         ConfigStatus::kNotJson,
         0,
         nullptr,
         {},
         {{LeftOutWhy::kNestedTooDeep, static_cast<std::ptrdiff_t>(head.size() + 11), "", 0, 0}},
         R"({"capture": null, "record": {"notes": )" + keptNotes + "}}"});
  }
  return all;
}

class LoaderAnswer : public testing::TestWithParam<LoadCase> {};

// Checks everything but what is kept, which a caller has to compare last because taking it uses up
// the answer.
void expectAnswer(const LoadCase& c, const LoadedConfig& loaded) {
  EXPECT_EQ(static_cast<int>(c.status), static_cast<int>(loaded.status));
  EXPECT_EQ(c.boundOffset, loaded.boundOffset);
  if (c.root) {
    EXPECT_EQ(parsedJson(c.root), loaded.root) << loaded.root.toStyledString();
  }
  // Only the number of presets decoded per mode is compared here; what a decoded preset holds is
  // left to the tests of decodePreset().
  std::map<std::string, unsigned> decoded;
  for (const auto& [mode, effects] : loaded.presets) {
    decoded[mode] = static_cast<unsigned>(effects.size());
  }
  EXPECT_EQ(c.presets, decoded);
  // A wrong count returns from this function at once, so the loop below can't index past the end
  // of the shorter list. The calling test still goes on.
  ASSERT_EQ(c.leftOut.size(), loaded.leftOut.size());
  for (std::size_t i = 0; i < c.leftOut.size(); ++i) {
    const ExpectedLeftOut& want = c.leftOut[i];
    const LeftOut& got = loaded.leftOut[i];
    EXPECT_EQ(static_cast<int>(want.why), static_cast<int>(got.why)) << "left out " << i;
    EXPECT_EQ(want.offset, got.offset) << "left out " << i;
    EXPECT_EQ(want.mode, got.mode) << "left out " << i;
    EXPECT_EQ(want.preset, got.preset) << "left out " << i;
    EXPECT_EQ(want.message, got.message) << "left out " << i;
  }
}

TEST_P(LoaderAnswer, SaysHowFarReadingGotAndWhatIsLeftOut) {
  const LoadCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.file("tovrin.json");
  // Without a file there are no bytes to load either: empty bytes would give kNoValue, not the
  // kNoFile this case expects. The trace below ends with this block, so failures of the second
  // pass aren't labelled with it.
  if (c.onDisk) {
    ASSERT_TRUE(writeFile(path, c.bytes));
    SCOPED_TRACE("from the bytes");
    expectAnswer(c, loadConfigText(c.bytes));
  }
  SCOPED_TRACE("from the file");
  LoadedConfig loaded = loadConfigFile(path);
  expectAnswer(c, loaded);
  if (!c.kept.empty()) {
    // keptRoot() is handed the answer by move, so this must stay the last use of `loaded`.
    const Json::Value kept = keptRoot(std::move(loaded));
    EXPECT_EQ(parsedJson(c.kept.c_str()), kept) << kept.toStyledString();
  }
}

std::string loadCaseName(const testing::TestParamInfo<LoadCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Files, LoaderAnswer, testing::ValuesIn(loadCases()), loadCaseName);

// The decodings and what is left out point into the value, and moving the
// answer keeps them there.
TEST(LoaderAnswer, DecodingsPointIntoTheValueAfterAMove) {
  const std::string text =
      R"({"capture": {"modes": [{"name": "p", "messages": [{"m": )" + nested(9, "") + "}]}]}}";
  LoadedConfig first = loadConfigText(text);
  const LoadedConfig moved = std::move(first);
  const Json::Value& preset = moved.root["capture"]["modes"][0];
  const PresetEffect& effect = moved.presets.at("capture").at(0);
  EXPECT_EQ("p", effect.name);
  ASSERT_EQ(1u, effect.passedOver.size());
  EXPECT_EQ(&preset["messages"][0], effect.passedOver[0].value);
  ASSERT_EQ(1u, moved.leftOut.size());
  EXPECT_EQ(&preset["messages"][0], moved.leftOut[0].value);
  EXPECT_EQ(&preset["messages"], moved.leftOut[0].from);
}

}  // namespace

}  // namespace tovrin
