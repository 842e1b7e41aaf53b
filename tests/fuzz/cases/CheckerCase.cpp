#include "tests/fuzz/cases/CheckerCase.h"

#include <json/value.h>

#include "presets/ConfigText.h"
#include "tests/fuzz/cases/CaseSupport.h"
#include "tools/check/CheckConfig.h"
#include "tools/check/Finding.h"
#include "tools/check/LineMap.h"
#include "tools/check/Summary.h"
#include "util/JsonSupport.h"

std::string runCheckerCase(const uint8_t* data, std::size_t size) {
  const std::string text = textOf(data, size);
  const CheckedConfig checked = checkConfigText(text);

  // As loadConfig reads it: comments blanked, no byte-order mark.
  const std::string programText = configTextForReader(text);
  Json::Value programValue;
  const bool programParsed =
      parseJson(programText.data(), programText.data() + programText.size(), programValue);
  if (checked.parsed != programParsed) {
    return std::string("the checker says the file ") +
           (checked.parsed ? "parses" : "does not parse") + " but the program " +
           (programParsed ? "loads it" : "does not load it");
  }
  if (checked.parsed && !(checked.root == programValue)) {
    return "the checker read a different value than the program loads";
  }
  if (!checked.parsed && checked.findings.empty())
    return "a file that does not parse got no finding";

  if (checked.parsed) describePresets(checked.root);
  const LineMap lines(text);
  for (const Finding& finding : checked.findings) formatFinding("tovrin.json", lines, finding);
  return "";
}
