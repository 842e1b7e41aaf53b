#include "tools/check/LineMap.h"

#include <algorithm>

LineMap::LineMap(const std::string& text) : size(text.size()), lineStarts{0} {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\n' || text[i] == '\r') lineStarts.push_back(i + 1);
  }
}

TextPosition LineMap::positionOf(std::ptrdiff_t offset) const {
  const std::size_t at =
      offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), size);
  // The last line start at or before `at`.
  const auto next = std::upper_bound(lineStarts.begin(), lineStarts.end(), at);
  const std::size_t line = static_cast<std::size_t>(next - lineStarts.begin());
  return TextPosition{static_cast<int>(line), static_cast<int>(at - lineStarts[line - 1] + 1)};
}
