#include "tools/check/LineMap.h"

#include <gtest/gtest.h>

namespace {

void expectAt(const LineMap& lines, std::ptrdiff_t offset, int line, int column) {
  const TextPosition at = lines.positionOf(offset);
  EXPECT_EQ(line, at.line) << "offset " << offset;
  EXPECT_EQ(column, at.column) << "offset " << offset;
}

TEST(LineMap, CountsLinesAndByteColumnsFromOne) {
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

TEST(LineMap, CountsColumnsInBytesNotCharacters) {
  // "é" is two bytes in UTF-8.
  const LineMap lines("\"\xc3\xa9\" x");
  expectAt(lines, 5, 1, 6);
}

TEST(LineMap, ClampsOffsetsOutsideTheText) {
  const LineMap lines("ab\ncd");
  expectAt(lines, -1, 1, 1);
  expectAt(lines, 99, 2, 3);
  const LineMap empty("");
  expectAt(empty, 0, 1, 1);
}

}  // namespace
