#pragma once

#include <string>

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
