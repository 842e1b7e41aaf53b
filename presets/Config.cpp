#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "presets/ConfigLoader.h"
#include "presets/PresetBook.h"
#include "presets/PresetEffect.h"
#include "presets/PresetRules.h"
#include "util/JsonSupport.h"

namespace tovrin {

namespace {

constexpr const char* kConfigFileName = "tovrin.json";

// The lines saying what of a read file the program leaves out.
std::vector<std::string> leftOutNotes(const LoadedConfig& loaded) {
  std::vector<std::string> notes;
  std::size_t deepValues = 0;
  for (const LeftOut& part : loaded.leftOut) {
    if (part.why == LeftOutWhy::kNestedTooDeep) {
      ++deepValues;
      continue;
    }
    notes.push_back("Message " + std::to_string(part.message) + " of preset " +
                    std::to_string(part.preset) + " of " + part.mode + " nests deeper than " +
                    std::to_string(kMessageDepthLimit) + " levels: left out, never sent");
  }
  if (deepValues > 0) {
    notes.push_back("Left out, nested deeper than " + std::to_string(kConfigDepthLimit) +
                    " levels: " + std::to_string(deepValues) + " values");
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

bool PresetBook::loadConfig() {
  // After the card was unmounted and mounted again, "/proc/self/exe" names the
  // binary by a path within the detached mount, which leads nowhere; the folder
  // found at start is where the card is now.
  std::string folder = executableFolder();
  if (!isRegularFile(folder + kConfigFileName)) folder = startFolder;
  LoadedConfig loaded = loadConfigFile(folder + kConfigFileName);
  if (loaded.status == ConfigStatus::kTooLarge) {
    notLoaded(" is larger than " + std::to_string(kLargestLoadedConfigBytes) + " bytes");
    return false;
  }
  if (loaded.status == ConfigStatus::kTooManyValues) {
    notLoaded(" holds more than " + std::to_string(kMostConfigValues) + " values");
    return false;
  }
  const bool parsed = loaded.status == ConfigStatus::kLoaded;
  // Left out before anything is logged: the styled form of deep nesting grows
  // with the square of its depth. Comments never reach the reader, so none is
  // sent to the camera or logged with the values.
  const std::vector<std::string> notes = leftOutNotes(loaded);
  Json::Value kept = keptRoot(std::move(loaded));
  if (parsed) {
    config = std::move(kept);
    std::cout << "SUCCESS" << std::endl;
    std::cout << styledForm(config) << std::endl;
    logNotes(notes);
    prepareWireForms();
    return true;
  } else {
    // `config` keeps what it held: nothing at start, the last good file on a reload.
    // Nothing of this file is kept, so nothing of it is "left out" either.
    std::cout << "ERROR LOADING: " << std::endl;
    std::cout << styledForm(kept) << std::endl;
    return false;
  }
}

}  // namespace tovrin
