#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tovrin::check {

struct TextPosition {
  int line;    // 1-based
  int column;  // 1-based, in characters
};

// Turns byte offsets into a text into line and column. Line breaks are "\n",
// "\r\n" and a lone "\r", as the JSON reader counts them. Columns count
// characters as editors do for "go to line:column": a UTF-8 sequence is one, a
// tab is one, a byte that is not well-formed UTF-8 is one, and a leading
// byte-order mark is none.
class LineMap {
 public:
  explicit LineMap(const std::string& text);

  // Offsets outside the text are clamped to it.
  TextPosition positionOf(std::ptrdiff_t offset) const;

 private:
  // A character boundary whose line and column are known: one at each line's
  // start and one every 256 bytes, so that no lookup walks far even on a file
  // that is all one line.
  struct Checkpoint {
    std::size_t offset;
    int line;
    int column;
  };

  std::string text;
  std::vector<Checkpoint> checkpoints;  // by offset
};

}  // namespace tovrin::check
