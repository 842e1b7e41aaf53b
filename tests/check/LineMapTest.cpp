#include <gtest/gtest.h>

#include "tools/check/LineMap.h"

namespace tovrin::check {

namespace {

void expectAt(const LineMap& lines, std::ptrdiff_t offset, int line, int column) {
  const TextPosition at = lines.positionOf(offset);
  EXPECT_EQ(line, at.line) << "offset " << offset;
  EXPECT_EQ(column, at.column) << "offset " << offset;
}

TEST(LineMap, CountsLinesAndColumnsFromOne) {
  const LineMap lines("ab\ncd\n\nx");
  expectAt(lines, 0, 1, 1);
  expectAt(lines, 2, 1, 3);  // the newline itself ends line 1
  expectAt(lines, 3, 2, 1);
  expectAt(lines, 4, 2, 2);
  expectAt(lines, 6, 3, 1);
  expectAt(lines, 7, 4, 1);
}

TEST(LineMap, TakesCarriageReturnLineFeedAsOneBreakAndLoneCarriageReturnAsABreak) {
  const LineMap lines("a\r\nb\rc");
  expectAt(lines, 3, 2, 1);
  expectAt(lines, 5, 3, 1);
}

TEST(LineMap, CountsColumnsInCharactersAsEditorsDo) {
  // "é" is two bytes in UTF-8 and "€" three; each is one column, as is a tab.
  const LineMap lines("\"\xc3\xa9\" x\n\t\xe2\x82\xac x");
  expectAt(lines, 5, 1, 5);
  expectAt(lines, 12, 2, 4);
  // Bytes that are not well-formed UTF-8 count one each.
  const LineMap broken("\xc3 \xa9\xa9x");
  expectAt(broken, 4, 1, 5);
}

TEST(LineMap, LongLinesCountTheSameFarFromTheirStart) {
  // Three-byte characters on one long line, so that some straddle the places
  // the map keeps its checkpoints at, then a second line.
  std::string text = "x";
  for (int i = 0; i < 5000; ++i) text += "\xe2\x82\xac";
  text += "\r\n\xc3\xa9y";
  const LineMap lines(text);
  for (int character : {0, 1364, 1365, 1366, 2730, 4999}) {
    expectAt(lines, 1 + 3 * character, 1, 2 + character);
  }
  expectAt(lines, 15001, 1, 5002);  // the "\r"
  expectAt(lines, 15002, 1, 5002);  // inside "\r\n": still the end of line 1
  expectAt(lines, 15005, 2, 2);
}

TEST(LineMap, LeadingByteOrderMarkTakesNoColumn) {
  const LineMap lines("\xEF\xBB\xBF{x\ny");
  expectAt(lines, 3, 1, 1);
  expectAt(lines, 4, 1, 2);
  expectAt(lines, 6, 2, 1);
  expectAt(lines, 0, 1, 1);
}

TEST(LineMap, ClampsOffsetsOutsideTheText) {
  const LineMap lines("ab\ncd");
  expectAt(lines, -1, 1, 1);
  expectAt(lines, 99, 2, 3);
  const LineMap empty("");
  expectAt(empty, 0, 1, 1);
}

}  // namespace

}  // namespace tovrin::check
