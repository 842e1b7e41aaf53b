#include "tools/check/Finding.h"

#include <algorithm>
#include <utility>

namespace tovrin::check {

Finding findingAt(const Json::Value& value, Severity severity, std::string message) {
  return Finding{value.getOffsetStart(), severity, std::move(message)};
}

bool hasErrors(const std::vector<Finding>& findings) {
  // Warnings alone, or an empty list, give false.
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.severity == Severity::kError; });
}

void sortByOffset(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
}

// `lines` has to be built from the text that the offsets refer to.
std::string formatFinding(const std::string& file, const LineMap& lines, const Finding& finding) {
  const TextPosition at = lines.positionOf(finding.offset);
  return file + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
         (finding.severity == Severity::kError ? "error" : "warning") + ": " + finding.message;
}

}  // namespace tovrin::check
