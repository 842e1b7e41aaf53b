// The edit distance both desk tools name their closest guesses by.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tools/text/EditDistance.h"

namespace tovrin::check {

namespace {

TEST(EditDistance, CountsEditsUpToTheLimitAndStopsThere) {
  const struct {
    const char* name;
    std::string a;
    std::string b;
    std::size_t limit;
    std::size_t distance;
  } rows[] = {
      {"same text", "wifi", "wifi", 2, 0},
      {"both empty", "", "", 0, 0},
      {"one substitution", "wifi", "wiff", 2, 1},
      {"one insertion", "shuter", "shutter", 2, 1},
      {"a swap is two edits", "wiat", "wait", 2, 2},
      {"from nothing", "", "on", 3, 2},
      {"exactly at the limit", "abc", "xyz", 3, 3},
      {"one past the limit", "abcd", "wxyz", 3, 4},
      {"far past the limit", "abcdefgh", "stuvwxyz", 2, 3},
      {"lengths alone too far apart", "a", "abcdef", 2, 3},
      {"limit zero, a difference", "a", "b", 0, 1},
      {"bytes, not characters", "\xc3\xa9", "e", 3, 2},
      // A path that leaves the band around the diagonal and comes back is no
      // shorter than one that stays in it.
      {"edits at both ends", "xabcdefy", "abcdef", 2, 2},
      {"long texts, few edits", std::string(5000, 'a') + "b" + std::string(5000, 'c'),
       std::string(5000, 'a') + std::string(5000, 'c'), 4, 1},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(text::editDistance(row.a, row.b, row.limit), row.distance) << row.name;
    EXPECT_EQ(text::editDistance(row.b, row.a, row.limit), row.distance) << row.name << ", swapped";
  }
}

// A megabyte against sixty kilobytes took minutes when every cell was counted.
TEST(EditDistance, LongTextsFarApartAreComparedAtOnce) {
  const std::string megabyte(1 << 20, 'x');
  const std::string option(60 << 10, 'y');
  const std::string nearOption = std::string(60 << 10, 'y') + "z";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(text::editDistance(megabyte, option, 10), 11u);
  EXPECT_EQ(text::editDistance(option, nearOption, 10), 1u);
  EXPECT_EQ(text::editDistance(std::string(60 << 10, 'x'), option, 10), 11u);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace

}  // namespace tovrin::check
