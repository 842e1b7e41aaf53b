#include "tools/check/LineMap.h"

#include <algorithm>

#include "util/Utf8.h"

namespace tovrin::check {

namespace {

constexpr std::size_t kCheckpointSpacing = 256;

// Bytes from `at` to the next character boundary: a whole UTF-8 sequence, or
// one byte that is not part of one.
std::size_t characterLength(const std::string& text, std::size_t at) {
  const std::size_t length = utf8SequenceLength(text, at);
  return length == 0 ? 1 : length;
}

}  // namespace

LineMap::LineMap(const std::string& text) : text(text) {
  checkpoints.push_back({0, 1, 1});
  std::size_t i = startsWithByteOrderMark(text) ? kByteOrderMarkBytes : 0;
  int line = 1;
  int column = 1;
  std::size_t nextCheckpoint = kCheckpointSpacing;
  if (i > 0) checkpoints.push_back({i, line, column});
  while (i < text.size()) {
    if (i >= nextCheckpoint) {
      checkpoints.push_back({i, line, column});
      nextCheckpoint = i + kCheckpointSpacing;
    }
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      ++line;
      column = 1;
      checkpoints.push_back({i, line, column});
      nextCheckpoint = i + kCheckpointSpacing;
      continue;
    }
    i += characterLength(text, i);
    ++column;
  }
}

TextPosition LineMap::positionOf(std::ptrdiff_t offset) const {
  const std::size_t at = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), text.size());
  // The last checkpoint at or before `at`; an offset inside the mark is 1:1.
  const auto next = std::upper_bound(
      checkpoints.begin(), checkpoints.end(), at,
      [](std::size_t value, const Checkpoint& checkpoint) { return value < checkpoint.offset; });
  const Checkpoint& from = *(next - 1);
  int column = from.column;
  for (std::size_t i = from.offset; i < at; i += characterLength(text, i)) {
    // A break inside the walk can only be the "\n" of a "\r\n" the offset splits.
    if (text[i] == '\n' || text[i] == '\r') break;
    ++column;
  }
  return TextPosition{from.line, column};
}

}  // namespace tovrin::check
