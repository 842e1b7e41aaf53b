// Framing of the camera's byte stream, one receive pass per read: what is queued,
// what stays in the buffer, and what is dropped and logged.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/link/FramingTestSupport.h"

namespace tovrin {

namespace {

// One receive call and its expected outcome. The reads of a case share one framer, so what one
// leaves in the buffer stands in front of the next: in HalfThenRest the kept {"msg_id": is
// completed by 7} and becomes one message.
struct Read {
  // Built from string literals, so a zero byte inside one would end the string there.
  std::string bytes;
  // True as soon as the read completes at least one message, even with a tail left over, as in
  // OneAndAHalf. A read that is only kept or only dropped gives false.
  bool queued;              // what receiving this read returns
  std::string bufferAfter;  // what it leaves in the buffer
};

// The cases fill this by position, so a reordered or inserted field shifts the meaning of the rows
// below.
struct FramingCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  std::vector<Read> reads;
  // Each queued message as the classic reader reads its text alone, so the
  // comments it collects are expected too.
  std::vector<std::string> messages;
  // The whole log of the case, not of one read; empty means that nothing may be logged. A drop
  // that runs over several reads gives one line with the sum: DropGoesOnUntilABraceArrives loses
  // 6, 5 and 1 bytes and expects "Dropped 12".
  std::string log;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of FramingCase. Without
// it a failure would show the parameter as raw bytes.
void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }

// A std::string, because "Dropped 5" + kUnreadable would not compile with two literals. It must
// stay above kCases, whose initialisers read it, since objects in one file are initialised in
// order.
const std::string kUnreadable = " bytes of unreadable data from the camera\n";

// Raw literals hand their backslashes on unchanged, so the framer itself meets the escapes. A drop
// count covers the bytes from the bad head up to the next '{' after its first byte: in
// InvalidEscape that is all ten bytes of {"a":"\q"}, while in BraceThatCannotOpenAnObject the
// second byte is already a '{', so only one goes.
const FramingCase kCases[] = {
    // The four shapes a read can have.
    {"OneObjectAndNewline", {{"{\"msg_id\":7}\n", true, ""}}, {"{\"msg_id\":7}"}, ""},
    {"TwoBackToBack", {{R"({"a":1}{"b":2})", true, ""}}, {R"({"a":1})", R"({"b":2})"}, ""},
    {"OneAndAHalf", {{R"({"a":1}{"b":)", true, R"({"b":)"}}, {R"({"a":1})"}, ""},
    {"HalfIsKept", {{R"({"msg_id":)", false, R"({"msg_id":)"}}, {}, ""},
    {"HalfThenRest",
     {{R"({"msg_id":)", false, R"({"msg_id":)"}, {"7}", true, ""}},
     {R"({"msg_id":7})"},
     ""},
    {"SplitInsideAString",
     {{R"({"type":"switch_to)", false, R"({"type":"switch_to)"},
      {R"(_rec_mode","msg_id":7})", true, ""}},
     {R"({"type":"switch_to_rec_mode","msg_id":7})"},
     ""},
    {"SeveralWithWhitespaceBetweenAndAfter",
     {{" {\"a\":1}\n\t{\"b\":2}  \r\n{\"c\":3} \n", true, ""}},
     {R"({"a":1})", R"({"b":2})", R"({"c":3})"},
     ""},
    {"WhitespaceAloneIsKept", {{"\n \t", false, "\n \t"}}, {}, ""},
    {"BracesAndQuotesInsideStrings",
     {{R"({"a":"}\"{[","b":"\\"}{"c":"\u00e9\ud83d\ude00"})", true, ""}},
     {R"({"a":"}\"{[","b":"\\"})", R"({"c":"\u00e9\ud83d\ude00"})"},
     ""},
    {"AnyValueAtTheTop",
     {{"[1,2] \"x\" null true {}\n", true, ""}},
     {"[1,2]", "\"x\"", "null", "true", "{}"},
     ""},

    // A number may go on in the next read; a message that ends it lets it go.
    {"NumberAtTheEndIsIncomplete", {{"42", false, "42"}, {"\n", true, ""}}, {"42"}, ""},
    {"NumberAfterAMessage",
     {{R"({"a":1}7)", true, "7"}, {"5 ", true, ""}},
     {R"({"a":1})", "75"},
     ""},

    {"LiteralSplitAcrossReads", {{"[tr", false, "[tr"}, {"ue]", true, ""}}, {"[true]"}, ""},
    {"TopLevelLiteralIsCompleteAtItsLastLetter",
     {{"nul", false, "nul"}, {"l", true, ""}},
     {"null"},
     ""},

    // Comments go with the message the reader collects them onto.
    {"CommentBefore", {{R"(/* hello */ {"a":1})", true, ""}}, {R"(/* hello */ {"a":1})"}, ""},
    {"LineCommentAfter",
     {{"{\"a\":1} // note\n{\"b\":2}", true, ""}},
     {"{\"a\":1} // note\n", R"({"b":2})"},
     ""},
    {"BlockCommentBetween",
     {{R"({"a":1}/* x */{"b":2})", true, ""}},
     {R"({"a":1}/* x */)", R"({"b":2})"},
     ""},
    {"CommentHoldingBraces",
     {{"/* { */{\"a\":1}// }\n", true, ""}},
     {"/* { */{\"a\":1}// }\n"},
     ""},
    {"OpenBlockCommentAfterAMessageStays",
     {{R"({"a":1} /* still)", true, "/* still"}, {R"( open */{"b":2})", true, ""}},
     {R"({"a":1} )", R"(/* still open */{"b":2})"},
     ""},
    {"OpenLineCommentAfterAMessageStays",
     {{R"({"a":1} // tail)", true, "// tail"}, {"\n{\"b\":2}", true, ""}},
     {R"({"a":1})", "// tail\n{\"b\":2}"},
     ""},
    {"LoneSlashAfterAMessageStays",
     {{R"({"a":1}/)", true, "/"}, {"/ c\n{\"b\":2}", true, ""}},
     {R"({"a":1})", "// c\n{\"b\":2}"},
     ""},
    {"OpenCommentAloneIsKept",
     {{"/* a", false, "/* a"}, {"*/{\"a\":1}", true, ""}},
     {"/* a*/{\"a\":1}"},
     ""},

    // A head that can never become a value goes, up to the next '{' after its
    // first byte.
    {"TextBeforeAMessage",
     {{R"(hello{"a":1})", true, ""}},
     {R"({"a":1})"},
     "Dropped 5" + kUnreadable},
    {"StrayClosingBrace", {{R"(}{"a":1})", true, ""}}, {R"({"a":1})"}, "Dropped 1" + kUnreadable},
    {"StrayClosingBracket", {{R"(]{"a":1})", true, ""}}, {R"({"a":1})"}, "Dropped 1" + kUnreadable},
    {"ControlByte", {{"\x01{\"a\":1}", true, ""}}, {R"({"a":1})"}, "Dropped 1" + kUnreadable},
    {"InvalidUtf8OutsideStrings",
     {{"\xff\xfe{\"a\":1}", true, ""}},
     {R"({"a":1})"},
     "Dropped 2" + kUnreadable},
    {"BraceThatCannotOpenAnObject",
     {{R"({{"a":1})", true, ""}},
     {R"({"a":1})"},
     "Dropped 1" + kUnreadable},
    {"InvalidEscape",
     {{R"({"a":"\q"}{"b":2})", true, ""}},
     {R"({"b":2})"},
     "Dropped 10" + kUnreadable},
    {"SingleQuotedName",
     {{R"({'a':1}{"b":2})", true, ""}},
     {R"({"b":2})"},
     "Dropped 7" + kUnreadable},
    {"HighSurrogateWithoutItsPair",
     {{R"({"a":"\ud83dx"}{"b":2})", true, ""}},
     {R"({"b":2})"},
     "Dropped 15" + kUnreadable},
    {"NumberTheReaderRefuses",
     {{R"({"a":1e999}{"b":2})", true, ""}},
     {R"({"b":2})"},
     "Dropped 11" + kUnreadable},
    {"TrailingCommaTheReaderRefuses",
     {{R"({"a":1,}{"b":2})", true, ""}},
     {R"({"b":2})"},
     "Dropped 8" + kUnreadable},
    {"GarbageBetweenMessages",
     {{R"({"a":1}oops{"b":2})", true, ""}},
     {R"({"a":1})", R"({"b":2})"},
     "Dropped 4" + kUnreadable},
    {"DropGoesOnUntilABraceArrives",
     {{"hello ", false, ""}, {"world", false, ""}, {R"(!{"a":1})", true, ""}},
     {R"({"a":1})"},
     "Dropped 12" + kUnreadable},
    {"UnreadableHeadBeforeItsEnd",
     {{"{'a", false, ""}, {R"(':1}{"b":2})", true, ""}},
     {R"({"b":2})"},
     "Dropped 7" + kUnreadable},
    {"BadCommentStart",
     {{R"({"a":1}/x{"b":2})", true, ""}},
     {R"({"a":1})", R"({"b":2})"},
     "Dropped 2" + kUnreadable},

    // After a comment behind a member's value the reader takes any one token for
    // the separator: a brace, a string, a number, a literal's first letter alone.
    {"AnyTokenAfterACommentSeparatesMembers",
     {{"{\"a\":1 // c\n{\"b\":2 /* c */ \"\\q\" \"c\":3 // c\n-4e1\"d\":4 /**/ t\"e\":5 "
       "/**/ false \"f\":6}{\"g\":7}",
       true, ""}},
     {"{\"a\":1 // c\n{\"b\":2 /* c */ \"\\q\" \"c\":3 // c\n-4e1\"d\":4 /**/ t\"e\":5 "
      "/**/ false \"f\":6}",
      R"({"g":7})"},
     ""},
    {"AnyTokenAfterACommentSplitAcrossReads",
     {{"{\"a\":1 /* c */ tr", false, "{\"a\":1 /* c */ tr"}, {"ue \"b\":2}", true, ""}},
     {"{\"a\":1 /* c */ true \"b\":2}"},
     ""},
};

class FramingTable : public testing::TestWithParam<FramingCase> {};

// All reads are framed before anything is checked, so the checks work on the recorded state after
// each read and not on a live framer.
TEST_P(FramingTable, QueuesCompleteValuesAndKeepsTheRest) {
  const FramingCase& c = GetParam();
  std::vector<std::string> bytes;
  for (const Read& read : c.reads) bytes.push_back(read.bytes);

  const FramingRun run = frameReads(bytes);
  // Fatal, because a throw ends the run early and leaves fewer recorded reads than the case has;
  // the loop below would then index past the end.
  ASSERT_EQ(run.exception, "");

  for (std::size_t i = 0; i < c.reads.size(); ++i) {
    SCOPED_TRACE("read " + std::to_string(i + 1));
    EXPECT_EQ(run.reads[i].queued, c.reads[i].queued);
    EXPECT_EQ(run.reads[i].bufferAfter, c.reads[i].bufferAfter);
  }
  // Also fatal, since the next loop uses one index for both lists.
  ASSERT_EQ(run.messages.size(), c.messages.size());
  for (std::size_t i = 0; i < c.messages.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i + 1));
    const Json::Value expected = readerValue(c.messages[i]);
    EXPECT_EQ(run.messages[i], expected);
    // Equality of Json::Value ignores comments, so only the styled text shows a comment that was
    // lost or attached to the wrong message.
    EXPECT_EQ(styled(run.messages[i]), styled(expected));
  }
  EXPECT_EQ(run.log, c.log);
}

// Each row becomes its own test, such as
// Reads/FramingTable.QueuesCompleteValuesAndKeepsTheRest/HalfIsKept, which can be filtered by
// name; without the generator the rows would be numbered.
INSTANTIATE_TEST_SUITE_P(Reads, FramingTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FramingCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

}  // namespace tovrin
