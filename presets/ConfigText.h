#pragma once

#include <cstddef>
#include <string>

// Largest tovrin.json the program loads, a few hundred times a full preset file.
// JsonCpp keeps some 90 bytes for each value, and the logged form indents it, so
// a file of 4 MiB could take a 300 MB camera's memory; one of 1 MiB takes under
// 100 MB at worst.
constexpr std::size_t kLargestConfigBytes = 1024 * 1024;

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
std::string configTextForReader(const std::string& fileText);
