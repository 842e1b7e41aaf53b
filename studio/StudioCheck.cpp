// The page's way into the checker, in a file of its own: the checker's headers
// and the simulated camera's need not meet in one translation unit.

#include <emscripten/emscripten.h>
#include <json/json.h>

#include <string>

#include "tools/check/CheckConfig.h"
#include "tools/check/Finding.h"
#include "tools/check/LineMap.h"
#include "tools/check/Summary.h"

extern "C" {

// What tovrin-check prints for these bytes under the name `name`: the findings,
// one line each, and the preset list when the file parses.
EMSCRIPTEN_KEEPALIVE const char* studio_check(const char* name, const char* bytes, int size) {
  static std::string out;
  const std::string text(bytes, static_cast<std::size_t>(size));
  const CheckedConfig checked = checkConfigText(text);
  Json::Value result(Json::objectValue);
  result["findings"] = Json::Value(Json::arrayValue);
  for (const Finding& finding : checked.findings) {
    result["findings"].append(formatFinding(name, checked.lines, finding));
  }
  result["parsed"] = checked.parsed;
  result["errors"] = hasErrors(checked.findings);
  result["presets"] = checked.parsed ? describePresets(checked.loaded) : "";
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  out = Json::writeString(builder, result);
  return out.c_str();
}

}  // extern "C"
