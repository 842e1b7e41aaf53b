#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "presets/ConfigText.h"
#include "presets/PresetBook.h"
#include "presets/PresetEffect.h"
#include "presets/PresetRules.h"
#include "util/JsonSupport.h"

namespace {

constexpr const char* kConfigFileName = "tovrin.json";

bool isRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Drops each preset message that nests deeper than a message may, saying so in
// `notes`; a message with a part cut off would be sent altered.
void leaveOutDeepMessages(Json::Value& config, std::vector<std::string>& notes) {
  if (!config.isObject()) return;
  for (const std::string& mode : config.getMemberNames()) {
    Json::Value& section = config[mode];
    if (!section.isObject() || !section.isMember("modes") || !section["modes"].isArray()) continue;
    Json::Value& presets = section["modes"];
    for (unsigned i = 0; i < presets.size(); ++i) {
      std::vector<unsigned> tooDeep;
      for (const PassedOver& part : decodePreset(presets[i]).passedOver) {
        if (part.why == PassedOverWhy::kMessageTooDeep) tooDeep.push_back(part.index);
      }
      if (tooDeep.empty()) continue;
      Json::Value& messages = presets[i]["messages"];
      Json::Value kept(Json::arrayValue);
      for (unsigned j = 0; j < messages.size(); ++j) {
        if (std::find(tooDeep.begin(), tooDeep.end(), j) == tooDeep.end()) {
          kept.append(std::move(messages[j]));
          continue;
        }
        notes.push_back("Message " + std::to_string(j) + " of preset " + std::to_string(i) +
                        " of " + mode + " nests deeper than " + std::to_string(kMessageDepthLimit) +
                        " levels: left out, never sent");
      }
      messages = std::move(kept);
    }
  }
}

// Empties every container at kConfigDepthLimit, `level` being the one of
// `value`, and counts the values that go.
void leaveOutDeepValues(Json::Value& value, int level, std::size_t& leftOut) {
  if (!value.isArray() && !value.isObject()) return;
  if (level >= kConfigDepthLimit) {
    leftOut += value.size();
    if (!value.empty()) value = Json::Value(value.type());
    return;
  }
  for (Json::Value& child : value) leaveOutDeepValues(child, level + 1, leftOut);
}

// What of a read file the program keeps, and the lines saying what it left out.
std::vector<std::string> boundNesting(Json::Value& config) {
  std::vector<std::string> notes;
  leaveOutDeepMessages(config, notes);
  std::size_t leftOut = 0;
  leaveOutDeepValues(config, 1, leftOut);
  if (leftOut > 0) {
    notes.push_back("Left out, nested deeper than " + std::to_string(kConfigDepthLimit) +
                    " levels: " + std::to_string(leftOut) + " values");
  }
  return notes;
}

// A file not read at all, logged as a missing one is, with why.
void notLoaded(const std::string& why) {
  std::cout << "ERROR LOADING: " << std::endl;
  std::cout << styledForm(Json::Value()) << std::endl;
  std::cout << kConfigFileName << why << ": not loaded" << std::endl;
}

void logNotes(const std::vector<std::string>& notes) {
  for (const std::string& note : notes) std::cout << note << std::endl;
}

}  // namespace

std::string PresetBook::executableDirectory() {
  // "/proc/self/exe" names the real file, so a program started through a link
  // still finds the configuration beside the binary itself.
  char path[1024];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length < 0) return "";
  path[length] = '\0';
  const std::string text(path);
  const std::string::size_type slash = text.rfind('/');
  if (slash == std::string::npos) return text;
  return text.substr(0, slash + 1);
}

bool PresetBook::loadConfig() {
  // After the card was unmounted and mounted again, "/proc/self/exe" names the
  // binary by a path within the detached mount, which leads nowhere; the folder
  // found at start is where the card is now.
  std::string folder = executableDirectory();
  if (!isRegularFile(folder + kConfigFileName)) folder = startFolder;
  const std::string path = folder + kConfigFileName;
  std::ifstream file(path);
  // No further than one byte past what may be read.
  std::string content;
  char chunk[65536];
  while (file && content.size() <= kLargestConfigBytes) {
    file.read(chunk, sizeof chunk);
    content.append(chunk, static_cast<std::size_t>(file.gcount()));
  }
  if (content.size() > kLargestConfigBytes) {
    notLoaded(std::string(" is larger than ") + std::to_string(kLargestConfigBytes) + " bytes");
    return false;
  }
  // Without comments, so none is sent to the camera or logged with the values.
  const std::string text = configTextForReader(std::move(content));
  // Before the reader allocates them.
  if (offsetPastMostValues(text) != std::string::npos) {
    notLoaded(" holds more than " + std::to_string(kMostConfigValues) + " values");
    return false;
  }

  Json::Value loaded;
  const bool parsed = parseJson(text.data(), text.data() + text.size(), loaded);
  // Before anything is logged: the styled form of deep nesting grows with the
  // square of its depth.
  const std::vector<std::string> notes = boundNesting(loaded);
  if (parsed) {
    config = std::move(loaded);
    std::cout << "SUCCESS" << std::endl;
    std::cout << styledForm(config) << std::endl;
    logNotes(notes);
    return true;
  } else {
    // `config` keeps what it held: nothing at start, the last good file on a reload.
    std::cout << "ERROR LOADING: " << std::endl;
    std::cout << styledForm(loaded) << std::endl;
    logNotes(notes);
    return false;
  }
}
