#include "presets/ConfigLoader.h"

#include <json/reader.h>

#include <fstream>
#include <set>
#include <utility>

#include "presets/PresetRules.h"
#include "util/JsonSupport.h"
#include "util/Utf8.h"

namespace tovrin {

namespace {

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || isLineBreak(c); }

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

// Each comment outside a string becomes spaces, keeping its line breaks, so that
// offsets, lines and columns stay those of the file.
void blankComments(std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      i = skipString(text, i);
      continue;
    }
    if (text[i] != '/') {
      ++i;
      continue;
    }
    const std::size_t end = commentEnd(text, i);
    if (end == i) {
      ++i;
      continue;
    }
    for (; i < end; ++i) {
      if (!isLineBreak(text[i])) text[i] = ' ';
    }
  }
}

// Offset where value number kMostConfigValues + 1 starts, or npos when the text
// holds no more values than that. Counted as the reader counts them: the top
// value, each member's value and each element.
std::size_t offsetPastMostValues(const std::string& text) {
  std::string open;  // '[' or '{' per open container
  std::size_t values = 0;
  bool valueMayStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isJsonSpace(c)) continue;
    const bool startsValue = valueMayStart && c != ']' && c != '}';
    valueMayStart = false;
    if (startsValue && ++values > kMostConfigValues) return i;
    if (c == '"') {
      i = skipString(text, i) - 1;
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

bool holdsContent(const std::string& text) {
  for (const char c : text) {
    if (!isJsonSpace(c)) return true;
  }
  return false;
}

// The value below `limit` levels that comes first in the file, `level` being
// the one of `value`; nullptr when there is none.
const Json::Value* firstDeeperThan(const Json::Value& value, int level, int limit) {
  if (level > limit) return &value;
  const Json::Value* first = nullptr;
  if (!value.isArray() && !value.isObject()) return first;
  for (const Json::Value& child : value) {
    const Json::Value* found = firstDeeperThan(child, level + 1, limit);
    if (found && (!first || found->getOffsetStart() < first->getOffsetStart())) first = found;
  }
  return first;
}

// Decodes every preset of every mode's "modes", and notes each message the
// decoder finds too deep: one with a part cut off would be sent altered.
void decodePresets(LoadedConfig& loaded) {
  Json::Value& root = loaded.root;
  if (!root.isObject()) return;
  for (const std::string& mode : root.getMemberNames()) {
    Json::Value& section = root[mode];
    if (!section.isObject() || !section.isMember("modes") || !section["modes"].isArray()) continue;
    Json::Value& presets = section["modes"];
    std::vector<PresetEffect>& effects = loaded.presets[mode];
    for (unsigned i = 0; i < presets.size(); ++i) {
      effects.push_back(decodePreset(presets[i]));
      for (const PassedOver& part : effects.back().passedOver) {
        if (part.why != PassedOverWhy::kMessageTooDeep) continue;
        const Json::Value* deep = firstDeeperThan(*part.value, 1, kMessageDepthLimit);
        LeftOut message;
        message.why = LeftOutWhy::kMessageTooDeep;
        message.value = part.value;
        message.from = &presets[i]["messages"];
        message.offset = (deep ? deep : part.value)->getOffsetStart();
        message.mode = mode;
        message.preset = i;
        message.message = part.index;
        loaded.leftOut.push_back(std::move(message));
      }
    }
  }
}

// Notes every value below kConfigDepthLimit, `level` being the one of `value`,
// outside the messages already left out.
void findDeepValues(Json::Value& value, int level, const std::set<const Json::Value*>& messages,
                    std::vector<LeftOut>& leftOut) {
  if (messages.count(&value) != 0 || (!value.isArray() && !value.isObject())) return;
  for (Json::Value& child : value) {
    if (level + 1 > kConfigDepthLimit) {
      LeftOut deep;
      deep.why = LeftOutWhy::kNestedTooDeep;
      deep.value = &child;
      deep.from = &value;
      deep.offset = child.getOffsetStart();
      leftOut.push_back(std::move(deep));
    } else {
      findDeepValues(child, level + 1, messages, leftOut);
    }
  }
}

void findLeftOut(LoadedConfig& loaded) {
  decodePresets(loaded);
  std::set<const Json::Value*> messages;
  for (const LeftOut& part : loaded.leftOut) messages.insert(part.value);
  findDeepValues(loaded.root, 1, messages, loaded.leftOut);
}

}  // namespace

LoadedConfig loadConfigText(std::string fileBytes) {
  LoadedConfig loaded;
  if (fileBytes.size() > kLargestLoadedConfigBytes) {
    loaded.status = ConfigStatus::kTooLarge;
    loaded.boundOffset = static_cast<std::ptrdiff_t>(kLargestLoadedConfigBytes);
    return loaded;
  }
  // Blanked like a comment, so that offsets into the text are the file's.
  if (startsWithByteOrderMark(fileBytes)) {
    loaded.markBytes = kByteOrderMarkBytes;
    fileBytes.replace(0, kByteOrderMarkBytes, kByteOrderMarkBytes, ' ');
  }
  // In place: a file of megabytes is not copied again.
  blankComments(fileBytes);
  loaded.text = std::move(fileBytes);
  // Before the reader allocates them.
  const std::size_t tooMany = offsetPastMostValues(loaded.text);
  if (tooMany != std::string::npos) {
    loaded.status = ConfigStatus::kTooManyValues;
    loaded.boundOffset = static_cast<std::ptrdiff_t>(tooMany);
    return loaded;
  }
  if (!holdsContent(loaded.text)) {
    loaded.status = ConfigStatus::kNoValue;
    return loaded;
  }
  const char* begin = loaded.text.data();
  Json::Reader reader;
  switch (parseJsonWith(reader, begin, begin + loaded.text.size(), loaded.root)) {
    case ParseResult::TooDeep:
      loaded.status = ConfigStatus::kTooDeepForReader;
      return loaded;
    case ParseResult::Failed:
      loaded.status = ConfigStatus::kNotJson;
      for (const Json::Reader::StructuredError& error : reader.getStructuredErrors()) {
        loaded.readerErrors.push_back(ReaderError{error.offset_start, error.message});
      }
      break;
    case ParseResult::Parsed:
      loaded.status = ConfigStatus::kLoaded;
      break;
  }
  // What the reader made of a text it refused is logged too, so it is bounded alike.
  findLeftOut(loaded);
  return loaded;
}

LoadedConfig loadConfigFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) return LoadedConfig();
  // No further than one byte past what may be read.
  std::string content;
  char chunk[65536];
  while (file && content.size() <= kLargestLoadedConfigBytes) {
    file.read(chunk, sizeof chunk);
    content.append(chunk, static_cast<std::size_t>(file.gcount()));
  }
  return loadConfigText(std::move(content));
}

Json::Value keptRoot(LoadedConfig loaded) {
  // The decoded presets point at values about to change.
  loaded.presets.clear();
  // First the deep values, none of which is inside a message left out or holds a
  // "messages" list, so that each pointer still leads where it did.
  std::map<Json::Value*, std::set<unsigned>> tooDeepMessages;  // by "messages" list
  for (const LeftOut& part : loaded.leftOut) {
    if (part.why == LeftOutWhy::kMessageTooDeep) {
      tooDeepMessages[part.from].insert(part.message);
    } else if (!part.from->empty()) {
      *part.from = Json::Value(part.from->type());
    }
  }
  for (auto& [messages, tooDeep] : tooDeepMessages) {
    Json::Value kept(Json::arrayValue);
    for (unsigned j = 0; j < messages->size(); ++j) {
      if (tooDeep.count(j) == 0) kept.append(std::move((*messages)[j]));
    }
    *messages = std::move(kept);
  }
  return std::move(loaded.root);
}

}  // namespace tovrin
