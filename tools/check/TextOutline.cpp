#include "tools/check/TextOutline.h"

#include <json/reader.h>

#include <map>

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool endsScalar(char c) {
  return isJsonSpace(c) || c == ',' || c == ':' || c == ']' || c == '}' || c == '[' || c == '{' ||
         c == '"';
}

// Index just past the string that opens at `quote`, or the end of the text.
std::size_t stringEnd(const std::string& text, std::size_t quote, std::size_t end) {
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
