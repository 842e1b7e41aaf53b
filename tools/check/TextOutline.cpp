#include "tools/check/TextOutline.h"

#include <json/reader.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace tovrin::check {

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool endsScalar(char c) {
  return isJsonSpace(c) || c == ',' || c == ':' || c == ']' || c == '}' || c == '[' || c == '{' ||
         c == '"';
}

// Index just past the string that opens at `quote`, or the end of the text.
std::size_t stringEnd(const std::string& text, std::size_t quote, std::size_t end) {
  // A backslash moves two bytes on, so an escaped quote does not end the string: in "a\"b" the
  // quote at index 3 is skipped, the one at 5 closes, and the result is 6. A backslash just before
  // `end` carries i past it, which the return clamps.
  std::size_t i = quote + 1;
  while (i < end && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  return i < end ? i + 1 : end;
}

// The member name a string token stands for, escapes decoded as the reader does.
std::string decodedName(const std::string& token) {
  // Most names have no escape, and a reader for each would be slow on a large file.
  if (token.find('\\') == std::string::npos && token.size() >= 2) {
    return token.substr(1, token.size() - 2);
  }
  Json::Reader reader;
  Json::Value value;
  if (reader.parse(token, value, false) && value.isString()) return value.asString();
  return token;
}

// An object or array that is still open at the walk's position. expectingName separates a string
// that names a member from one that is a value: it is true after '{' and after each ',' directly
// in the object, and false once the name has been taken.
struct Container {
  bool isObject;
  bool expectingName;
  std::map<std::string, std::vector<std::ptrdiff_t>> names;  // object only
};

// Walks the tokens of `text` in [0, end). `onValue(offset, depth)` is called where
// each value starts; it returns false to stop the walk. Repeated members are
// collected as their objects close.
template <typename OnValue>
void walk(const std::string& text, std::size_t end, OnValue onValue,
          std::vector<RepeatedMember>* repeated) {
  std::vector<Container> open;
  // Offsets were added in text order, so the last one is the member the reader keeps. A name at 2,
  // 10 and 30 gives the pairs (2, 30) and (10, 30); a name seen once gives none. This also runs
  // for containers left open at `end`, so their repeats are reported too.
  const auto closeTop = [&]() {
    if (repeated && open.back().isObject) {
      for (const auto& [name, offsets] : open.back().names) {
        for (std::size_t i = 0; i + 1 < offsets.size(); ++i) {
          repeated->push_back(RepeatedMember{name, offsets[i], offsets.back()});
        }
      }
    }
    open.pop_back();
  };
  std::size_t i = 0;
  while (i < end) {
    const char c = text[i];
    if (isJsonSpace(c) || c == ':') {
      ++i;
      continue;
    }
    if (c == ',') {
      if (!open.empty() && open.back().isObject) open.back().expectingName = true;
      ++i;
      continue;
    }
    if (c == ']' || c == '}') {
      if (!open.empty()) closeTop();
      ++i;
      continue;
    }
    // Names are consumed here, before onValue, so they never count as values. The string after the
    // ':' falls through because expectingName is false by then.
    if (c == '"' && !open.empty() && open.back().isObject && open.back().expectingName) {
      const std::size_t after = stringEnd(text, i, end);
      open.back().names[decodedName(text.substr(i, after - i))].push_back(
          static_cast<std::ptrdiff_t>(i));
      open.back().expectingName = false;
      i = after;
      continue;
    }
    // A value starts here.
    if (!onValue(static_cast<std::ptrdiff_t>(i), static_cast<int>(open.size()) + 1)) return;
    // The depth was passed before this push, so a container counts at its own level: in {"a":[1]}
    // the object is level 1, the array 2 and the number 3.
    if (c == '{' || c == '[') {
      open.push_back(Container{c == '{', c == '{', {}});
      ++i;
    } else if (c == '"') {
      i = stringEnd(text, i, end);
    } else {
      ++i;
      while (i < end && !endsScalar(text[i])) ++i;
    }
  }
  while (!open.empty()) closeTop();
}

}  // namespace

std::vector<RepeatedMember> findRepeatedMembers(const std::string& text, std::size_t end) {
  std::vector<RepeatedMember> repeated;
  walk(
      text, std::min(end, text.size()), [](std::ptrdiff_t, int) { return true; }, &repeated);
  return repeated;
}

std::ptrdiff_t firstValueDeeperThan(const std::string& text, int limit) {
  std::ptrdiff_t found = -1;
  // Returning false ends the walk at once, so `found` holds the first value that is too deep. For
  // "[[1]]" with a limit of 2 that is offset 2.
  walk(
      text, text.size(),
      [&](std::ptrdiff_t offset, int depth) {
        if (depth <= limit) return true;
        found = offset;
        return false;
      },
      nullptr);
  return found;
}

std::ptrdiff_t firstContentFrom(const std::string& text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (!isJsonSpace(text[i])) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// End of the number token that starts at `at`, as the reader reads one: a sign,
// digits, a fraction and an exponent, each part's digits possibly none.
std::size_t numberEnd(const std::string& text, std::size_t at, std::size_t end) {
  // The first byte is skipped unchecked, so the caller must have seen a '-' or a digit there.
  // Digits may be missing in each part, which makes "-.5e" one token of four characters.
  std::size_t i = at + 1;
  while (i < end && isDigit(text[i])) ++i;
  if (i < end && text[i] == '.') {
    ++i;
    while (i < end && isDigit(text[i])) ++i;
  }
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < end && isDigit(text[i])) ++i;
  }
  return i;
}

std::string controlByteName(unsigned char byte) {
  if (byte == '\t') return "a raw tab";
  if (byte == '\n' || byte == '\r') return "a raw line break";
  char name[40];
  std::snprintf(name, sizeof name, "a raw control byte 0x%02x", byte);
  return name;
}

}  // namespace

std::string numberSpellingProblem(const std::string& token) {
  std::size_t i = token[0] == '-' ? 1 : 0;
  if (i == token.size()) return "a lone '-'";
  if (!isDigit(token[i])) return "no digit before the '.'";
  // This catches "007" and "-01", while "0" and "0.5" pass. Checks run from left to right and only
  // the first problem is returned.
  if (token[i] == '0' && i + 1 < token.size() && isDigit(token[i + 1])) return "a leading zero";
  while (i < token.size() && isDigit(token[i])) ++i;
  if (i < token.size() && token[i] == '.') {
    if (i + 1 == token.size() || !isDigit(token[i + 1])) return "no digit after the '.'";
    ++i;
    while (i < token.size() && isDigit(token[i])) ++i;
  }
  // After the integer and fraction, a token cut by numberEnd can only go on with an exponent, so
  // its letter is skipped without a test.
  if (i < token.size()) {
    ++i;  // 'e' or 'E'
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (i == token.size()) return "an exponent with no digits";
  }
  return "";
}

std::vector<OddSpelling> findOddSpellings(const std::string& text, std::size_t end) {
  end = std::min(end, text.size());
  std::vector<OddSpelling> odd;
  std::size_t i = 0;
  while (i < end) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t after = stringEnd(text, i, end);
      for (std::size_t j = i + 1; j < after; ++j) {
        // As an unsigned value, a byte of 0x80 or more in a UTF-8 sequence stays above 0x20; as a
        // signed char it would be negative and look like a control byte.
        const unsigned char byte = static_cast<unsigned char>(text[j]);
        if (text[j] == '\\') {
          ++j;
        } else if (byte < 0x20) {
          odd.push_back(
              {static_cast<std::ptrdiff_t>(j), "", controlByteName(byte) + " in a string"});
          // One finding per string is enough, so the scan stops at the first control byte.
          break;
        }
      }
      // Jumping over the whole string keeps digits, '-' and commas inside it from being taken for
      // tokens.
      i = after;
    } else if (c == '-' || isDigit(c)) {
      const std::size_t after = numberEnd(text, i, end);
      const std::string token = text.substr(i, after - i);
      const std::string problem = numberSpellingProblem(token);
      if (!problem.empty()) odd.push_back({static_cast<std::ptrdiff_t>(i), token, problem});
      i = after;
    } else if (c == ',') {
      // The reader takes "}" after a comma for the object's end when the member
      // before had an empty name.
      const std::ptrdiff_t next = firstContentFrom(text, i + 1);
      // firstContentFrom searches the whole text, so a '}' at or after `end` has to be ruled out
      // here.
      if (next >= 0 && static_cast<std::size_t>(next) < end && text[next] == '}') {
        odd.push_back({static_cast<std::ptrdiff_t>(i), "", "a comma before the '}'"});
      }
      ++i;
    } else {
      ++i;
    }
  }
  return odd;
}

namespace {

// The value of the four hex digits at `at`, or -1.
long hexQuad(const std::string& text, std::size_t at, std::size_t end) {
  // An escape cut short by `end` gives -1, like one with a wrong digit. "00e9" gives 14 * 16 + 9 =
  // 233.
  if (at + 4 > end) return -1;
  long value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

std::vector<JoinedSurrogateEscapes> findJoinedSurrogateEscapes(const std::string& text,
                                                               std::size_t begin, std::size_t end) {
  std::vector<JoinedSurrogateEscapes> found;
  end = std::min(end, text.size());
  bool inString = false;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (!inString) {
      inString = c == '"';
      continue;
    }
    if (c == '"') {
      inString = false;
    } else if (c == '\\') {
      // The first escape fills i to i + 5, so a second one has its backslash at i + 6, its 'u' at
      // i + 7 and its digits from i + 8.
      const long first = i + 1 < end && text[i + 1] == 'u' ? hexQuad(text, i + 2, end) : -1;
      const bool secondEscape = i + 7 < end && text[i + 6] == '\\' && text[i + 7] == 'u';
      const long second = secondEscape ? hexQuad(text, i + 8, end) : -1;
      if (first >= 0xD800 && first <= 0xDBFF && second >= 0) {
        if (second < 0xDC00 || second > 0xDFFF) {
          const unsigned long joined = 0x10000ul +
                                       ((static_cast<unsigned long>(first) & 0x3FF) << 10) +
                                       (static_cast<unsigned long>(second) & 0x3FF);
          found.push_back({static_cast<std::ptrdiff_t>(i), text.substr(i, 12), joined});
        }
        // The reader takes both escapes for one character, as here.
        i += 11;
      } else {
        ++i;  // past the escaped character
      }
    }
  }
  return found;
}

}  // namespace tovrin::check
