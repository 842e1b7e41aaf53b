#include "tools/check/CheckConfig.h"

#include "presets/ConfigText.h"
#include "tools/check/CameraChecks.h"
#include "tools/check/LineMap.h"
#include "tools/check/ParseConfig.h"
#include "tools/check/Quote.h"
#include "tools/check/StructureChecks.h"
#include "tools/check/TextOutline.h"
#include "util/JsonSupport.h"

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

// How the program reads a number token the reader took, in the writer's form.
std::string numberAsRead(const std::string& token) {
  Json::Value value;
  if (!parseJson(token.data(), token.data() + token.size(), value)) return token;
  std::string written = styledForm(value);
  if (!written.empty() && written.back() == '\n') written.pop_back();
  return written;
}

// Spellings only the program's reader takes: every other tool refuses the file.
void checkSpellings(const ParsedConfig& parsed, std::vector<Finding>& findings) {
  const std::size_t valueEnd = static_cast<std::size_t>(parsed.root.getOffsetLimit());
  for (const OddSpelling& odd : findOddSpellings(parsed.readerText, valueEnd)) {
    std::string message = "not standard JSON (" + odd.what +
                          "): editors and other JSON tools "
                          "refuse the file";
    if (!odd.token.empty()) {
      message =
          odd.token + " is " + message + "; the program reads it as " + numberAsRead(odd.token);
    } else if (odd.what.rfind("a raw", 0) == 0) {
      message += "; the program reads the character as it is";
    } else {
      message += "; the program reads the object as ending here";
    }
    findings.push_back(Finding{odd.offset + parsed.markSize, Severity::kWarning, message});
  }
}

}  // namespace

CheckedConfig checkConfigText(const std::string& text, const std::vector<CameraSetting>* camera) {
  CheckedConfig result;
  if (text.size() > kLargestConfigBytes) {
    result.findings.push_back(
        Finding{static_cast<std::ptrdiff_t>(kLargestConfigBytes), Severity::kError,
                "the file goes on past " + std::to_string(kLargestConfigBytes) +
                    " bytes, the most the program reads: it loads no presets"});
    return result;
  }
  // As the program counts, before anything is parsed.
  const std::string readerText = configTextForReader(text);
  const std::size_t tooMany = offsetPastMostValues(readerText);
  if (tooMany != std::string::npos) {
    const std::size_t markSize = text.size() - readerText.size();
    result.findings.push_back(
        Finding{static_cast<std::ptrdiff_t>(tooMany + markSize), Severity::kError,
                "value number " + std::to_string(kMostConfigValues + 1) +
                    ": the program "
                    "loads no file of more than " +
                    std::to_string(kMostConfigValues) + " values, and loads no presets"});
    return result;
  }
  ParsedConfig parsed = parseConfig(text);
  result.parsed = parsed.parsed;
  if (!parsed.parsed) {
    result.findings = std::move(parsed.syntaxErrors);
  } else {
    result.findings = checkStructure(parsed.root, parsed.readerText);
    if (camera) {
      for (Finding& finding : checkAgainstCamera(parsed.root, *camera)) {
        result.findings.push_back(std::move(finding));
      }
    }
    for (Finding& finding : result.findings) finding.offset += parsed.markSize;
    checkDroppedText(parsed, LineMap(text), result.findings);
    checkSpellings(parsed, result.findings);
    result.root = std::move(parsed.root);
  }
  sortByOffset(result.findings);
  return result;
}
