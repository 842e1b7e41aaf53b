#include "tools/check/CheckConfig.h"

#include "tools/check/CameraChecks.h"
#include "tools/check/ShownText.h"
#include "tools/check/StructureChecks.h"
#include "tools/check/TextOutline.h"
#include "util/JsonSupport.h"

namespace tovrin::check {

namespace {

// For messages that name a second place besides the finding's own offset.
std::string placeText(const LineMap& lines, std::ptrdiff_t offset) {
  const TextPosition at = lines.positionOf(offset);
  return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

// What the reader drops without a trace in the value it returns.
void checkDroppedText(const LoadedConfig& loaded, const LineMap& lines,
                      std::vector<Finding>& findings) {
  const std::size_t valueEnd = static_cast<std::size_t>(loaded.root.getOffsetLimit());
  for (const RepeatedMember& member : findRepeatedMembers(loaded.text, valueEnd)) {
    // The finding sits on the member that is ignored; the message points on to the one that
    // counts.
    findings.push_back(Finding{member.earlier, Severity::kWarning,
                               "member " + quoted(member.name) +
                                   " is given again later in this object: the program uses the "
                                   "one at " +
                                   placeText(lines, member.kept) + " and ignores this one"});
  }
  const std::ptrdiff_t extra = firstContentFrom(loaded.text, valueEnd);
  if (extra >= 0) {
    findings.push_back(Finding{
        extra, Severity::kError,
        "the program ignores everything from here to the end of the file: the top-level value "
        "ended before it, at " +
            placeText(lines, static_cast<std::ptrdiff_t>(valueEnd) - 1)});
  }
}

// How the program reads a number token the reader took, in the writer's form.
std::string numberAsRead(const std::string& token) {
  // Parses the token as a document of its own and writes the value back, so the message shows what
  // is left after the reader's conversion. A token that does not parse alone is returned
  // unchanged.
  Json::Value value;
  if (!parseJson(token.data(), token.data() + token.size(), value)) return token;
  std::string written = styledForm(value);
  // A line break at the end of the written form would split the message.
  if (!written.empty() && written.back() == '\n') written.pop_back();
  return written;
}

// Spellings only the program's reader takes: every other tool refuses the file.
void checkSpellings(const LoadedConfig& loaded, std::vector<Finding>& findings) {
  const std::size_t valueEnd = static_cast<std::size_t>(loaded.root.getOffsetLimit());
  for (const OddSpelling& odd : findOddSpellings(loaded.text, valueEnd)) {
    std::string message = "not standard JSON (" + odd.what +
                          "): editors and other JSON tools "
                          "refuse the file";
    // The wording hangs on the spelling's fields: one with a token is a number, one whose `what`
    // begins with "a raw" is a character, and the rest are taken to end an object. A new kind
    // without a token would fall into that last case.
    if (!odd.token.empty()) {
      message =
          odd.token + " is " + message + "; the program reads it as " + numberAsRead(odd.token);
    } else if (odd.what.rfind("a raw", 0) == 0) {
      message += "; the program reads the character as it is";
    } else {
      message += "; the program reads the object as ending here";
    }
    findings.push_back(Finding{odd.offset, Severity::kWarning, message});
  }
}

// Why a file that did not parse loads no presets, where the program stops.
std::vector<Finding> notParsedFindings(const LoadedConfig& loaded) {
  // Errors with no better place of their own point at the first byte after the mark.
  const std::ptrdiff_t contentStart = static_cast<std::ptrdiff_t>(loaded.markBytes);
  const auto error = [](std::ptrdiff_t offset, const std::string& message) {
    return std::vector<Finding>{Finding{offset, Severity::kError, message}};
  };
  switch (loaded.status) {
    case ConfigStatus::kTooLarge:
      return error(loaded.boundOffset, "the file goes on past " +
                                           std::to_string(kLargestLoadedConfigBytes) +
                                           " bytes, the most the program reads: it loads no "
                                           "presets");
    case ConfigStatus::kTooManyValues:
      return error(loaded.boundOffset, "value number " + std::to_string(kMostConfigValues + 1) +
                                           ": the program loads no file of more than " +
                                           std::to_string(kMostConfigValues) +
                                           " values, and loads no presets");
    case ConfigStatus::kNoValue:
      // The reader's own word for these is "value, object or array expected".
      return error(contentStart, loaded.text.size() == loaded.markBytes
                                     ? "the file is empty: the program loads no presets"
                                     : "the file holds nothing but white space and comments: "
                                       "the program loads no presets");
    case ConfigStatus::kTooDeepForReader: {
      // Where it gets too deep, since the reader gave up with no place.
      const std::ptrdiff_t deep = firstValueDeeperThan(loaded.text, kReaderDepthLimit);
      return error(deep < 0 ? contentStart : deep, "nesting deeper than " +
                                                       std::to_string(kReaderDepthLimit) +
                                                       " levels: the program loads no presets");
    }
    // These go on to the reader's own errors below. A loaded file does not come here, since
    // checkConfigText calls this only for the other statuses.
    case ConfigStatus::kLoaded:
    case ConfigStatus::kNoFile:
    case ConfigStatus::kNotJson:
      break;
  }
  std::vector<Finding> findings;
  for (const ReaderError& readerError : loaded.readerErrors) {
    findings.push_back(Finding{readerError.offset, Severity::kError, readerError.message});
  }
  // The reader always explains itself, but a failed read must never pass.
  if (findings.empty()) return error(contentStart, "cannot be read as JSON");
  return findings;
}

}  // namespace

CheckedConfig checkConfigText(const std::string& text,
                              const std::vector<settings::CameraSetting>* camera,
                              const settings::CameraBehaviour* behaviour) {
  CheckedConfig result{loadConfigText(text), LineMap(text), false, {}};
  const LoadedConfig& loaded = result.loaded;
  result.parsed = loaded.status == ConfigStatus::kLoaded;
  if (!result.parsed) {
    result.findings = notParsedFindings(loaded);
  } else {
    result.findings = checkStructure(loaded);
    if (camera) {
      for (Finding& finding : checkAgainstCamera(loaded.root, *camera, behaviour)) {
        result.findings.push_back(std::move(finding));
      }
    }
    checkDroppedText(loaded, result.lines, result.findings);
    checkSpellings(loaded, result.findings);
  }
  sortByOffset(result.findings);
  return result;
}

}  // namespace tovrin::check
