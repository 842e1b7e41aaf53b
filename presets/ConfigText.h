#pragma once

#include <cstddef>
#include <string>

// Largest tovrin.json the program reads, a thousand times a full preset file. The
// logged form writes a control byte in a string as six ("\u0001"), and JsonCpp's
// writer holds twice that while it writes: 16 MiB of them took 230 MB at start.
constexpr std::size_t kLargestConfigBytes = 4 * 1024 * 1024;

// Most values the program reads from tovrin.json, hundreds of times what a full
// preset file holds. JsonCpp keeps some 90 bytes for each value and the logged
// form indents each on a line of its own, so a file of 4 MiB of "0," took a
// 300 MB camera's memory; long strings cost little more than their bytes.
constexpr std::size_t kMostConfigValues = 65536;

// How the text of tovrin.json is prepared before JsonCpp's reader sees it. The
// program and the checker both read the file through this, so they agree.
//
// The reader keeps comments on values, and its writer prints them back into the
// messages sent to the camera; it also refuses a comment in a few places where
// white space is fine (inside an empty array, between a member's name and its
// colon). So comments never reach the reader: each one outside a string becomes
// spaces, keeping its line breaks, and every other byte stays where it was, so
// offsets, lines and columns are those of the file. A comment that does not end
// ("/*" with no "*/") and a lone "/" are left for the reader to refuse.
std::string blankComments(const std::string& text);

// `text` without a leading UTF-8 byte-order mark, which some editors write.
std::string withoutByteOrderMark(const std::string& text);

// The file's text as the reader is given it: without the mark, comments blanked.
std::string configTextForReader(std::string fileText);

// Offset in `readerText` (comments blanked) where value number kMostConfigValues
// + 1 starts, or npos when the text holds no more values than that. Counted as
// the reader counts them: the top value, each member's value and each element.
std::size_t offsetPastMostValues(const std::string& readerText);
