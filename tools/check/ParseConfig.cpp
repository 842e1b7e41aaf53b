#include "tools/check/ParseConfig.h"

#include <json/reader.h>

#include "app/JsonSupport.h"

ParsedConfig parseConfig(const std::string& text) {
  ParsedConfig result;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (exceedsReaderDepth(begin, end)) {
    result.syntaxErrors.push_back(Finding{
        0, Severity::kError,
        "nesting deeper than " + std::to_string(kReaderDepthLimit) + " levels"});
    return result;
  }
  Json::Reader reader;
  result.parsed = reader.parse(begin, end, result.root, true);
  if (!result.parsed) {
    for (const Json::Reader::StructuredError& error : reader.getStructuredErrors()) {
      result.syntaxErrors.push_back(Finding{error.offset_start, Severity::kError, error.message});
    }
    if (result.syntaxErrors.empty()) {
      // The reader always explains itself, but a failed read must never pass.
      result.syntaxErrors.push_back(Finding{0, Severity::kError, "cannot be read as JSON"});
    }
  }
  return result;
}
