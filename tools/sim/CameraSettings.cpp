#include "tools/sim/CameraSettings.h"

#include <json/json.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "tools/sim/DefaultCamera.h"

namespace {

constexpr const char* kFormat = "tovrin-camera-settings";
constexpr int kVersion = 1;

// A settings document is small (some 55 settings on a real camera); a larger file
// is surely something else.
constexpr std::streamoff kLargestDocument = 4 << 20;

bool fail(std::string& problem, const std::string& what) {
  problem = what;
  return false;
}

bool readSetting(const Json::Value& entry, unsigned index, PlayedSetting& setting,
                 std::string& problem) {
  const std::string where = "settings[" + std::to_string(index) + "]";
  if (!entry.isObject()) return fail(problem, where + " is not an object");
  const Json::Value& name = entry["name"];
  const Json::Value& value = entry["value"];
  const Json::Value& permission = entry["permission"];
  const Json::Value& options = entry["options"];
  if (!name.isString() || name.asString().empty()) {
    return fail(problem, where + ": \"name\" must be a non-empty string");
  }
  const std::string at = where + " (" + name.asString() + ")";
  if (!value.isString()) return fail(problem, at + ": \"value\" must be a string");
  if (!permission.isString() ||
      (permission.asString() != "settable" && permission.asString() != "readonly")) {
    return fail(problem, at + ": \"permission\" must be \"settable\" or \"readonly\"");
  }
  if (!options.isArray()) return fail(problem, at + ": \"options\" must be an array of strings");
  setting.name = name.asString();
  setting.value = value.asString();
  setting.readonly = permission.asString() == "readonly";
  for (const Json::Value& option : options) {
    if (!option.isString()) return fail(problem, at + ": \"options\" must be an array of strings");
    setting.options.push_back(option.asString());
  }
  return true;
}

}  // namespace

// The first match wins if a name occurs twice. The pointer is into the vector and is valid only
// until that is changed or replaced.
PlayedSetting* CameraSettings::find(const std::string& name) {
  for (PlayedSetting& setting : settings) {
    if (setting.name == name) return &setting;
  }
  return nullptr;
}

const PlayedSetting* CameraSettings::find(const std::string& name) const {
  return const_cast<CameraSettings*>(this)->find(name);
}

bool parseCameraSettings(const std::string& text, CameraSettings& settings, std::string& problem) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["rejectDupKeys"] = true;
  builder["failIfExtra"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
      return fail(problem, "not valid JSON: " + errors.substr(0, errors.find('\n')));
    }
  } catch (const std::exception&) {
    return fail(problem, "not valid JSON: nested too deeply");
  }
  if (!root.isObject()) return fail(problem, "not a JSON object");
  if (!root["format"].isString() || root["format"].asString() != kFormat) {
    return fail(problem, std::string("not a camera settings document (\"format\" must be \"") +
                             kFormat + "\")");
  }
  const Json::Value& version = root["version"];
  if (!version.isIntegral()) return fail(problem, "\"version\" must be an integer");
  if (!version.isInt() || version.asInt() != kVersion) {
    return fail(problem, "version " + version.asString() + " is not known here (this reads " +
                             std::to_string(kVersion) + ")");
  }
  const Json::Value& list = root["settings"];
  if (!list.isArray()) return fail(problem, "\"settings\" must be an array");
  CameraSettings read;
  std::set<std::string> names;
  for (unsigned i = 0; i < list.size(); ++i) {
    PlayedSetting setting;
    if (!readSetting(list[i], i, setting, problem)) return false;
    if (!names.insert(setting.name).second) {
      return fail(problem,
                  "settings[" + std::to_string(i) + "]: \"" + setting.name + "\" is listed twice");
    }
    read.settings.push_back(std::move(setting));
  }
  settings = std::move(read);
  return true;
}

bool loadCameraSettings(const std::string& path, CameraSettings& settings, std::string& problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(problem, "cannot read " + path + ": " + std::strerror(errno));
  std::ostringstream text;
  // A device or FIFO would be read without end: only so much is taken.
  std::string chunk(64 * 1024, '\0');
  std::streamoff total = 0;
  while (in.read(&chunk[0], static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    total += in.gcount();
    if (total > kLargestDocument)
      return fail(problem, path + ": too large for a settings document");
    text.write(chunk.data(), in.gcount());
  }
  if (!parseCameraSettings(text.str(), settings, problem)) {
    problem = path + ": " + problem;
    return false;
  }
  return true;
}

CameraSettings defaultCameraSettings() {
  CameraSettings settings;
  std::string problem;
  // Checked by the tests; a broken built-in table leaves the camera with none.
  parseCameraSettings(kDefaultCameraDocument, settings, problem);
  return settings;
}
