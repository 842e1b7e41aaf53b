#pragma once

#include <cstddef>
#include <string>

// Length of the well-formed UTF-8 sequence that starts at `at` (1 for ASCII), or
// 0 when the byte there does not start one: a stray continuation byte, a
// truncated, overlong or surrogate sequence.
std::size_t utf8SequenceLength(const std::string& text, std::size_t at);

// The UTF-8 byte-order mark, which editors do not count as a character.
bool startsWithByteOrderMark(const std::string& text);
