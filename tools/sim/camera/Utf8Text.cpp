#include "tools/sim/camera/Utf8Text.h"

#include <cstdio>

namespace tovrin::sim {

namespace {

// The decoder reads two tables: what each lead byte starts, and what each state
// after it takes next. The lead alone says how many continuation bytes follow
// and, where the first of them is narrowed (after E0 and F0 against overlong
// forms, after ED against surrogates, after F4 against code points past
// U+10FFFF), the range it must lie in.
enum State : unsigned char {
  kDone,    // a whole character read
  kAny1,    // one more continuation byte, any
  kAny2,    // two more, any
  kAny3,    // three more, any
  kHighE0,  // after E0: A0..BF, then one more
  kLowED,   // after ED: 80..9F, then one more
  kHighF0,  // after F0: 90..BF, then two more
  kLowF4,   // after F4: 80..8F, then two more
  kStates,
};

// A lead byte range: the state after it and the code point bits it carries.
// Bytes no range names (80..C1, F5..FF) start no character.
struct Lead {
  int from;
  int to;
  State next;
  unsigned char bits;
};
constexpr Lead kLeads[] = {
    {0x00, 0x7F, kDone, 0x7F},   {0xC2, 0xDF, kAny1, 0x1F},  {0xE0, 0xE0, kHighE0, 0x0F},
    {0xE1, 0xEC, kAny2, 0x0F},   {0xED, 0xED, kLowED, 0x0F}, {0xEE, 0xEF, kAny2, 0x0F},
    {0xF0, 0xF0, kHighF0, 0x07}, {0xF1, 0xF3, kAny3, 0x07},  {0xF4, 0xF4, kLowF4, 0x07},
};

// The continuation bytes a state takes, and the state after one of them.
struct Follow {
  int low;
  int high;
  State next;
};
constexpr Follow kFollows[kStates] = {
    {0, -1, kDone},  // kDone takes nothing more
    {0x80, 0xBF, kDone}, {0x80, 0xBF, kAny1}, {0x80, 0xBF, kAny2}, {0xA0, 0xBF, kAny1},
    {0x80, 0x9F, kAny1}, {0x90, 0xBF, kAny2}, {0x80, 0x8F, kAny2},
};

// Per byte: its entry in kLeads, or -1 when it starts no character.
struct LeadIndex {
  signed char of[256];
};
constexpr LeadIndex makeLeadIndex() {
  LeadIndex index{};
  for (signed char& entry : index.of) entry = -1;
  for (int i = 0; i < static_cast<int>(sizeof kLeads / sizeof kLeads[0]); ++i) {
    for (int byte = kLeads[i].from; byte <= kLeads[i].to; ++byte) {
      index.of[byte] = static_cast<signed char>(i);
    }
  }
  return index;
}
constexpr LeadIndex kLeadIndex = makeLeadIndex();

}  // namespace

Utf8Character decodeUtf8(const std::string& bytes, std::size_t at) {
  const Utf8Character none{0, 0};
  const int lead = kLeadIndex.of[static_cast<unsigned char>(bytes[at])];
  if (lead < 0) return none;
  State state = kLeads[lead].next;
  char32_t codePoint = static_cast<unsigned char>(bytes[at]) & kLeads[lead].bits;
  std::size_t length = 1;
  while (state != kDone) {
    if (at + length >= bytes.size()) return none;  // cut short by the end
    const int byte = static_cast<unsigned char>(bytes[at + length]);
    const Follow& follow = kFollows[state];
    if (byte < follow.low || byte > follow.high) return none;
    codePoint = (codePoint << 6) | static_cast<char32_t>(byte & 0x3F);
    state = follow.next;
    ++length;
  }
  return Utf8Character{length, codePoint};
}

namespace {

// Where the text goes, beyond a UTF-8 reader: what else it must not be given.
enum class Output { kUtf8, kXml, kTerminal };

bool allowedInXml(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return c != 0xFFFE && c != 0xFFFF;
}

// C1 controls (U+0080 to U+009F) too: some terminals take them as ESC and a letter.
bool allowedOnATerminal(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n';
  return c != 0x7F && !(c >= 0x80 && c <= 0x9F);
}

bool allowed(Output output, char32_t c) {
  switch (output) {
    case Output::kUtf8:
      return true;
    case Output::kXml:
      return allowedInXml(c);
    case Output::kTerminal:
      return allowedOnATerminal(c);
  }
  return true;
}

std::string replaced(const std::string& bytes, Output output) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Character character = decodeUtf8(bytes, i);
    const std::size_t length = character.length;
    if (length > 0 && allowed(output, character.codePoint)) {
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
