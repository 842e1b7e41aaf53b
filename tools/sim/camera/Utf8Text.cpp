#include "tools/sim/camera/Utf8Text.h"

#include <cstdio>

namespace tovrin::sim {

namespace {

// Length of the well-formed UTF-8 sequence that starts at `at` (1 for ASCII), or
// 0 when none does.
std::size_t sequenceLength(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range the second byte must lie in
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

// Where the text goes, beyond a UTF-8 reader: what else it must not be given.
enum class Output { kUtf8, kXml, kTerminal };

bool allowedInXml(const std::string& text, std::size_t at, std::size_t length) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (length == 1) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r';
  return !(length == 3 && text.compare(at, 2, "\xEF\xBF") == 0 &&
           static_cast<unsigned char>(text[at + 2]) >= 0xBE);
}

bool allowedOnATerminal(const std::string& text, std::size_t at, std::size_t length) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (length == 1) return (lead >= 0x20 && lead != 0x7f) || lead == '\t' || lead == '\n';
  return !(length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0);
}

bool allowed(Output output, const std::string& text, std::size_t at, std::size_t length) {
  switch (output) {
    case Output::kUtf8:
      return true;
    case Output::kXml:
      return allowedInXml(text, at, length);
    case Output::kTerminal:
      return allowedOnATerminal(text, at, length);
  }
  return true;
}

std::string replaced(const std::string& bytes, Output output) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = sequenceLength(bytes, i);
    if (length > 0 && allowed(output, bytes, i, length)) {
      out.append(bytes, i, length);
      i += length;
      continue;
    }
    // A sequence that is not allowed is escaped whole; a broken one only its first
    // byte, as the next one may start a good sequence.
    const std::size_t escapedBytes = length > 0 ? length : 1;
    for (std::size_t j = i; j < i + escapedBytes; ++j) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(bytes[j]));
      out += escaped;
    }
    i += escapedBytes;
  }
  return out;
}

}  // namespace

std::string wellFormedUtf8(const std::string& bytes) { return replaced(bytes, Output::kUtf8); }

std::string xmlCharacters(const std::string& bytes) { return replaced(bytes, Output::kXml); }

std::string terminalCharacters(const std::string& bytes) {
  return replaced(bytes, Output::kTerminal);
}

}  // namespace tovrin::sim
