#include "tests/fuzz/cases/CheckerCase.h"

#include <json/value.h>

#include <string>

#include "presets/ConfigLoader.h"
#include "presets/PresetRules.h"
#include "tests/fuzz/cases/CaseSupport.h"
#include "tools/check/CheckConfig.h"
#include "tools/check/Finding.h"
#include "tools/check/Summary.h"
#include "util/JsonSupport.h"

namespace tovrin {

std::string runCheckerCase(const uint8_t* data, std::size_t size) {
  const std::string text = textOf(data, size);
  const check::CheckedConfig checked = check::checkConfigText(text);
  const LoadedConfig& loaded = checked.loaded;

  // Offsets into the reader's text must be the file's.
  if (loaded.status != ConfigStatus::kTooLarge && loaded.text.size() != text.size()) {
    return "the text given to the reader is not as long as the file";
  }
  if (!checked.parsed && checked.findings.empty())
    return "a file that does not parse got no finding";
  for (const check::Finding& finding : checked.findings) {
    if (finding.offset < 0 || static_cast<std::size_t>(finding.offset) > text.size()) {
      return "a finding points outside the file";
    }
  }

  // What the program would log and keep of the same bytes.
  const Json::Value kept = keptRoot(loadConfigText(text));
  if (nestingDepth(kept) > kConfigDepthLimit) {
    return "the program keeps a value nested deeper than " + std::to_string(kConfigDepthLimit) +
           " levels";
  }

  if (checked.parsed) check::describePresets(loaded);
  for (const check::Finding& finding : checked.findings) {
    check::formatFinding("tovrin.json", checked.lines, finding);
  }
  return "";
}

}  // namespace tovrin
