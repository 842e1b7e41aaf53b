#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tovrin::check {

// What the parsed value does not show about the text it came from. Every offset
// is a byte offset into `text`, the text the reader was given (comments blanked).

// A member name given more than once in one object: the reader keeps the last
// and drops the earlier ones without a word.
struct RepeatedMember {
  std::string name;
  std::ptrdiff_t earlier;  // where an earlier one's name stands
  std::ptrdiff_t kept;     // where the last one's name stands
};

// Every earlier member of a repeated name, in [0, end): the part of `text` the
// reader accepted.
std::vector<RepeatedMember> findRepeatedMembers(const std::string& text, std::size_t end);

// Where the first value nested deeper than `limit` levels starts, the top-level
// value being level 1; -1 when there is none.
std::ptrdiff_t firstValueDeeperThan(const std::string& text, int limit);

// The first byte from `from` on that is not JSON white space; -1 when none is.
std::ptrdiff_t firstContentFrom(const std::string& text, std::size_t from);

// A spelling JsonCpp's classic reader accepts and standard JSON does not: editors
// and other JSON tools refuse the file.
struct OddSpelling {
  std::ptrdiff_t offset;  // the number, the byte inside a string, or the comma
  std::string token;      // the number's text, or empty
  std::string what;       // such as "a leading zero"
};

// Every odd spelling in [0, end) of `text`, the part the reader accepted.
std::vector<OddSpelling> findOddSpellings(const std::string& text, std::size_t end);

// What keeps a number token the reader took from being standard JSON, or "".
std::string numberSpellingProblem(const std::string& token);

// Two "\\u" escapes in a string where the first is a surrogate pair's first half
// (D800 to DBFF) and the second is not its second half (DC00 to DFFF). The
// reader joins them into one character all the same, from the low ten bits of
// each, so the text holds a character the file does not spell.
struct JoinedSurrogateEscapes {
  std::ptrdiff_t offset;  // the first escape's backslash
  std::string written;    // the twelve characters, as written
  unsigned long joined;   // the code point the reader makes of them
};

// Every such pair in the strings of [begin, end) of `text`, which must start
// outside a string.
std::vector<JoinedSurrogateEscapes> findJoinedSurrogateEscapes(const std::string& text,
                                                               std::size_t begin, std::size_t end);

}  // namespace tovrin::check
