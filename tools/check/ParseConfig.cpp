#include "tools/check/ParseConfig.h"

#include <json/reader.h>

#include "app/JsonSupport.h"

ParsedConfig parseConfig(const std::string& text) {
  ParsedConfig result;
  const char* begin = text.data();
  const char* end = begin + text.size();
  Json::Reader reader;
  const ParseResult outcome = parseJsonWith(reader, begin, end, result.root);
  if (outcome == ParseResult::TooDeep) {
    result.syntaxErrors.push_back(Finding{
        0, Severity::kError,
        "nesting deeper than " + std::to_string(kReaderDepthLimit) + " levels"});
    return result;
  }
  result.parsed = outcome == ParseResult::Parsed;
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
