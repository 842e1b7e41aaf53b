#pragma once

#include <cstddef>
#include <string>

namespace tovrin::sim {

// Everything the simulator writes (the timeline, the live view, the picture) is
// UTF-8, whatever bytes the program, the camera stream or a script gave it.

// One character read from UTF-8 bytes: how many bytes it takes (0 when the
// bytes at that place start no well-formed sequence: a stray continuation byte,
// a lead that starts none, a cut, overlong or surrogate sequence, or one past
// U+10FFFF) and, when it is one, its code point.
struct Utf8Character {
  std::size_t length;
  char32_t codePoint;
};
// `at` must lie inside `bytes`.
Utf8Character decodeUtf8(const std::string& bytes, std::size_t at);

// `bytes` with each byte that is not part of a well-formed UTF-8 sequence (a
// Latin-1 letter, a stray continuation byte, a cut or overlong sequence, an
// encoded surrogate) written as the four characters \xNN in upper-case hex, so
// that Latin-1 "Caf\xe9 Rouge" shows as `Caf\xE9 Rouge`. Well-formed text is
// returned as it is.
std::string wellFormedUtf8(const std::string& bytes);

// The same for the text of an XML document, which may hold no control character
// but tab, line feed and carriage return, nor U+FFFE or U+FFFF: their bytes are
// written as \xNN too. Markup characters are the caller's to escape.
std::string xmlCharacters(const std::string& bytes);

// The same for a terminal, which acts on control characters: each C0 control but
// tab and line feed, DEL, and each C1 control (U+0080 to U+009F, which some
// terminals take as ESC and a letter) is written as \xNN too, byte by byte.
std::string terminalCharacters(const std::string& bytes);

}  // namespace tovrin::sim
