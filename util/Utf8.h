#pragma once

#include <cstddef>
#include <string>

namespace tovrin {

// Length of the well-formed UTF-8 sequence that starts at `at` (1 for ASCII), or
// 0 when the byte there does not start one: a stray continuation byte, a
// truncated, overlong or surrogate sequence.
std::size_t utf8SequenceLength(const std::string& text, std::size_t at);

// The UTF-8 byte-order mark, which editors do not count as a character, and its
// length.
bool startsWithByteOrderMark(const std::string& text);
constexpr std::size_t kByteOrderMarkBytes = 3;

// Offset of the first byte of `text` that is not part of a well-formed UTF-8
// sequence, or std::string::npos when all of it is UTF-8.
std::size_t firstNonUtf8Byte(const std::string& text);

}  // namespace tovrin
