#pragma once

#include <string>

// Everything the simulator writes (the timeline, the live view, the picture) is
// UTF-8, whatever bytes the program, the camera stream or a script gave it.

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
