#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct TextPosition {
  int line;    // 1-based
  int column;  // 1-based, in bytes
};

// Turns byte offsets into a text into line and column. Line breaks are "\n",
// "\r\n" and a lone "\r", as the JSON reader counts them.
class LineMap {
 public:
  explicit LineMap(const std::string& text);

  // Offsets outside the text are clamped to it.
  TextPosition positionOf(std::ptrdiff_t offset) const;

 private:
  std::size_t size;
  std::vector<std::size_t> lineStarts;
};
