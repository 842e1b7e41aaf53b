// The page's way into the checker, in a file of its own: the checker's headers
// and the simulated camera's need not meet in one translation unit.

#include <emscripten/emscripten.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "tools/check/CheckConfig.h"
#include "tools/check/Finding.h"
#include "tools/check/LineMap.h"
#include "tools/check/Summary.h"
#include "tools/sim/camera/DefaultCamera.h"

namespace tovrin::studio {

const char* checkText(const char* name, const char* bytes, int size, const char* camera,
                      int cameraSize) {
  static std::string out;
  Json::Value result(Json::objectValue);
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  // The checker's own reader of the document, as its --camera uses it.
  std::vector<settings::CameraSetting> settings;
  settings::CameraBehaviour behaviour;
  std::string problem;
  const std::string document = cameraSize > 0
                                   ? std::string(camera, static_cast<std::size_t>(cameraSize))
                                   : std::string(sim::kDefaultCameraDocument);
  if (!settings::readSettingsDocument(document, settings, problem, &behaviour)) {
    result["cameraProblem"] = problem;
    out = Json::writeString(builder, result);
    return out.c_str();
  }
  const std::string text(bytes, static_cast<std::size_t>(size));
  const check::CheckedConfig checked = check::checkConfigText(text, &settings, &behaviour);
  result["findings"] = Json::Value(Json::arrayValue);
  for (const check::Finding& finding : checked.findings) {
    result["findings"].append(check::formatFinding(name, checked.lines, finding));
  }
  result["parsed"] = checked.parsed;
  result["errors"] = check::hasErrors(checked.findings);
  result["presets"] = checked.parsed ? check::describePresets(checked.loaded) : "";
  out = Json::writeString(builder, result);
  return out.c_str();
}

}  // namespace tovrin::studio

// The page's way in: C names, kept out of any namespace.
extern "C" {

// What `tovrin-check --camera SETTINGS` prints for these bytes under the name
// `name`, SETTINGS being the camera settings document `camera`, or the page's
// default camera's when `camera` is empty: the findings, one line each, and the
// preset list when the file parses. A document the checker cannot read gives
// "cameraProblem" and no check, as tovrin-check checks nothing then.
EMSCRIPTEN_KEEPALIVE const char* studio_check(const char* name, const char* bytes, int size,
                                              const char* camera, int cameraSize) {
  return tovrin::studio::checkText(name, bytes, size, camera, cameraSize);
}

}  // extern "C"
