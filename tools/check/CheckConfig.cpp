#include "tools/check/CheckConfig.h"

#include "tools/check/ParseConfig.h"
#include "tools/check/StructureChecks.h"

CheckedConfig checkConfigText(const std::string& text) {
  ParsedConfig parsed = parseConfig(text);
  CheckedConfig result;
  result.parsed = parsed.parsed;
  if (!parsed.parsed) {
    result.findings = std::move(parsed.syntaxErrors);
  } else {
    result.root = std::move(parsed.root);
    result.findings = checkStructure(result.root);
  }
  sortByOffset(result.findings);
  return result;
}
