#include "util/Escaped.h"

#include <cstdio>
#include <cstring>

#include "util/Utf8.h"

namespace tovrin {

namespace {

// A C1 control character, U+0080 to U+009F, which a terminal may act on as it
// does on ESC and a letter.
bool isC1Control(const std::string& text, std::size_t at, std::size_t length) {
  return length == 2 && static_cast<unsigned char>(text[at]) == 0xc2 &&
         static_cast<unsigned char>(text[at + 1]) < 0xa0;
}

}  // namespace

void appendEscapedByte(std::string& out, unsigned char byte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
  out += escaped;
}

std::string escaped(const std::string& text, const char* backslashed, bool keepLineFeeds) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const unsigned char byte = static_cast<unsigned char>(c);
    const std::size_t length = utf8SequenceLength(text, i);
    if (c != '\0' && std::strchr(backslashed, c)) {
      out += '\\';
      out += c;
    } else if ((byte < 0x20 && !(keepLineFeeds && c == '\n')) || byte == 0x7f || length == 0) {
      appendEscapedByte(out, byte);
    } else if (isC1Control(text, i, length)) {
      appendEscapedByte(out, byte);
      appendEscapedByte(out, static_cast<unsigned char>(text[i + 1]));
      i += length;
      continue;
    } else {
      out.append(text, i, length);
      i += length;
      continue;
    }
    ++i;
  }
  return out;
}

}  // namespace tovrin
