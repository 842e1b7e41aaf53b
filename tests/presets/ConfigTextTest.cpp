// How the file's text is prepared for the reader: comments become spaces in
// place, everything else stays byte for byte, and a leading byte-order mark goes.

#include <gtest/gtest.h>

#include <string>

#include "presets/ConfigText.h"

namespace {

struct BlankingCase {
  const char* name;
  std::string text;
  std::string blanked;
};

// Found by GoogleTest through the type's namespace; failures then show the case's name.
void PrintTo(const BlankingCase& c, std::ostream* out) { *out << c.name; }

class CommentBlanking : public testing::TestWithParam<BlankingCase> {};

// blankComments() is called alone here, without the step for the byte-order mark, so none of the
// texts begins with one.
TEST_P(CommentBlanking, KeepsEveryByteButTheComments) {
  const BlankingCase& c = GetParam();
  const std::string blanked = blankComments(c.text);
  EXPECT_EQ(c.blanked, blanked);
  EXPECT_EQ(c.text.size(), blanked.size());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CommentBlanking,
    testing::Values(
        BlankingCase{"LineCommentEndsBeforeItsLineBreak", "1 // a\n2", "1     \n2"},
        BlankingCase{"LineCommentBeforeCarriageReturn", "1 //a\r\n2", "1    \r\n2"},
        BlankingCase{"LineCommentAtTheEnd", "1 //", "1   "},
        BlankingCase{"BlockCommentKeepsItsLineBreaks", "[/* a\r\nb */1]", "[    \r\n    1]"},
        BlankingCase{"SlashesInAStringAreText", R"({"a//b": "/*"} //)", R"({"a//b": "/*"}   )"},
        BlankingCase{"EscapedQuoteDoesNotEndTheString", R"(["\"//", 1] /**/)",
                     R"(["\"//", 1]     )"},
        BlankingCase{"UnterminatedBlockCommentIsLeftForTheReader", "1 /* a", "1 /* a"},
        BlankingCase{"LoneSlashIsLeftForTheReader", "1 / 2", "1 / 2"},
        BlankingCase{"StarSlashInsideALineCommentIsText", "1 // */\n/* // */2",
                     "1      \n        2"},
        BlankingCase{"UnterminatedStringIsLeftAlone", "\"a // b", "\"a // b"}),
    [](const testing::TestParamInfo<BlankingCase>& info) { return info.param.name; });

TEST(ByteOrderMark, OnlyALeadingOneIsSkipped) {
  EXPECT_EQ("{}", withoutByteOrderMark("\xEF\xBB\xBF{}"));
  EXPECT_EQ("{} \xEF\xBB\xBF", withoutByteOrderMark("{} \xEF\xBB\xBF"));
  EXPECT_EQ("\xEF\xBB", withoutByteOrderMark("\xEF\xBB"));
  EXPECT_EQ("", configTextForReader("\xEF\xBB\xBF"));
  EXPECT_EQ("    {}", configTextForReader("\xEF\xBB\xBF/**/{}"));
}

}  // namespace
