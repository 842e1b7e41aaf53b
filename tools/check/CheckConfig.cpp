#include "tools/check/CheckConfig.h"

#include "tools/check/CameraChecks.h"
#include "tools/check/LineMap.h"
#include "tools/check/ParseConfig.h"
#include "tools/check/Quote.h"
#include "tools/check/StructureChecks.h"
#include "tools/check/TextOutline.h"

namespace {

std::string placeText(const LineMap& lines, std::ptrdiff_t offset) {
  const TextPosition at = lines.positionOf(offset);
  return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

// What the reader drops without a trace in the value it returns.
void checkDroppedText(const ParsedConfig& parsed, const LineMap& lines,
                      std::vector<Finding>& findings) {
  const std::ptrdiff_t shift = parsed.markSize;
  const std::size_t valueEnd = static_cast<std::size_t>(parsed.root.getOffsetLimit());
  for (const RepeatedMember& member : findRepeatedMembers(parsed.readerText, valueEnd)) {
    findings.push_back(Finding{member.earlier + shift, Severity::kWarning,
                               "member " + quoted(member.name) +
                                   " is given again later in this object: the program uses the "
                                   "one at " +
                                   placeText(lines, member.kept + shift) +
                                   " and ignores this one"});
  }
  const std::ptrdiff_t extra = firstContentFrom(parsed.readerText, valueEnd);
  if (extra >= 0) {
    findings.push_back(Finding{
        extra + shift, Severity::kError,
        "the program ignores everything from here to the end of the file: the top-level value "
        "ended before it, at " +
            placeText(lines, static_cast<std::ptrdiff_t>(valueEnd) - 1 + shift)});
  }
}

}  // namespace

CheckedConfig checkConfigText(const std::string& text, const std::vector<CameraSetting>* camera) {
  ParsedConfig parsed = parseConfig(text);
  CheckedConfig result;
  result.parsed = parsed.parsed;
  if (!parsed.parsed) {
    result.findings = std::move(parsed.syntaxErrors);
  } else {
    result.findings = checkStructure(parsed.root);
    if (camera) {
      for (Finding& finding : checkAgainstCamera(parsed.root, *camera)) {
        result.findings.push_back(std::move(finding));
      }
    }
    for (Finding& finding : result.findings) finding.offset += parsed.markSize;
    checkDroppedText(parsed, LineMap(text), result.findings);
    result.root = std::move(parsed.root);
  }
  sortByOffset(result.findings);
  return result;
}
