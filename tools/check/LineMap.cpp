#include "tools/check/LineMap.h"

#include <algorithm>

#include "tools/check/Utf8.h"

LineMap::LineMap(const std::string& text) : text(text), lineStarts{0} {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\n' || text[i] == '\r') lineStarts.push_back(i + 1);
  }
  if (startsWithByteOrderMark(text)) lineStarts[0] = 3;
}

TextPosition LineMap::positionOf(std::ptrdiff_t offset) const {
  const std::size_t at =
      offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), text.size());
  // The last line start at or before `at`; an offset inside the mark is line 1.
  const auto next = std::upper_bound(lineStarts.begin() + 1, lineStarts.end(), at);
  const std::size_t line = static_cast<std::size_t>(next - lineStarts.begin());
  int column = 1;
  for (std::size_t i = lineStarts[line - 1]; i < at;) {
    const std::size_t length = utf8SequenceLength(text, i);
    i += length == 0 ? 1 : length;
    ++column;
  }
  return TextPosition{static_cast<int>(line), column};
}
