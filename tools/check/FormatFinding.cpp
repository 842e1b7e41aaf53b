/*
 * Looks up a finding's line and column in the LineMap and puts file, place, severity and message
 * together.
 */
#include "tools/check/FormatFinding.h"

std::string formatFinding(const std::string& file, const LineMap& lines, const Finding& finding) {
  const TextPosition at = lines.positionOf(finding.offset);
  return file + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
         (finding.severity == Severity::kError ? "error" : "warning") + ": " + finding.message;
}
