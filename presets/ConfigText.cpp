#include "presets/ConfigText.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkSize = 3;

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

// Index just past the string that opens at `quote`, or the end of the text.
std::size_t skipString(const std::string& text, std::size_t quote) {
  std::size_t i = quote + 1;
  while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  return i < text.size() ? i + 1 : text.size();
}

// Index just past the comment that opens at `slash`, or `slash` itself when
// there is no complete comment there. A line comment ends before its line break.
std::size_t commentEnd(const std::string& text, std::size_t slash) {
  if (slash + 1 >= text.size()) return slash;
  if (text[slash + 1] == '/') {
    std::size_t i = slash + 2;
    while (i < text.size() && !isLineBreak(text[i])) ++i;
    return i;
  }
  if (text[slash + 1] == '*') {
    const std::size_t close = text.find("*/", slash + 2);
    return close == std::string::npos ? slash : close + 2;
  }
  return slash;
}

}  // namespace

namespace {

void blankCommentsInPlace(std::string& out) {
  std::size_t i = 0;
  while (i < out.size()) {
    if (out[i] == '"') {
      i = skipString(out, i);
      continue;
    }
    if (out[i] != '/') {
      ++i;
      continue;
    }
    const std::size_t end = commentEnd(out, i);
    if (end == i) {
      ++i;
      continue;
    }
    for (; i < end; ++i) {
      if (!isLineBreak(out[i])) out[i] = ' ';
    }
  }
}

}  // namespace

std::string blankComments(const std::string& text) {
  std::string out = text;
  blankCommentsInPlace(out);
  return out;
}

std::string withoutByteOrderMark(const std::string& text) {
  if (text.compare(0, kByteOrderMarkSize, kByteOrderMark) == 0) {
    return text.substr(kByteOrderMarkSize);
  }
  return text;
}

std::string configTextForReader(std::string fileText) {
  // In place: a file of megabytes is not copied again.
  if (fileText.compare(0, kByteOrderMarkSize, kByteOrderMark) == 0) {
    fileText.erase(0, kByteOrderMarkSize);
  }
  blankCommentsInPlace(fileText);
  return fileText;
}

std::size_t offsetPastMostValues(const std::string& readerText) {
  std::string open;  // '[' or '{' per open container
  std::size_t values = 0;
  bool valueMayStart = true;
  for (std::size_t i = 0; i < readerText.size(); ++i) {
    const char c = readerText[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    const bool startsValue = valueMayStart && c != ']' && c != '}';
    valueMayStart = false;
    if (startsValue && ++values > kMostConfigValues) return i;
    if (c == '"') {
      i = skipString(readerText, i) - 1;
    } else if (c == '[' || c == '{') {
      open += c;
      valueMayStart = c == '[';
    } else if (c == ']' || c == '}') {
      if (!open.empty()) open.pop_back();
    } else if (c == ':') {
      valueMayStart = true;
    } else if (c == ',') {
      valueMayStart = !open.empty() && open.back() == '[';
    }
  }
  return std::string::npos;
}
