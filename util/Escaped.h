#pragma once

#include <string>

namespace tovrin {

// `text` with each byte of `backslashed` after a backslash, and each control
// byte (the line feed too unless `keepLineFeeds`), C1 control character (U+0080
// to U+009F) and byte that is not well-formed UTF-8 as \xNN: so that text a user
// gave (a file's contents, a command-line argument) shows on one line, none of it
// prints as a broken character and none acts on the terminal. The checker's
// quoting (tools/check/ShownText.h) and the program's usage error both write it so.
std::string escaped(const std::string& text, const char* backslashed, bool keepLineFeeds);

// Appends `byte` as \xNN, as escaped() writes it.
void appendEscapedByte(std::string& out, unsigned char byte);

}  // namespace tovrin
