/*
 * Prepares a file's text for the JSON reader, parses it and records failures as errors placed in
 * the file's own text. Text without content is turned away before parsing; afterwards nesting that
 * is too deep is told apart from other syntax errors. Each way of failing leaves `parsed` false
 * with at least one error.
 */
#include "tools/check/ParseConfig.h"

#include <json/reader.h>

#include "presets/ConfigText.h"
#include "tools/check/TextOutline.h"
#include "util/JsonSupport.h"

ParsedConfig parseConfig(const std::string& text) {
  ParsedConfig result;
  result.readerText = configTextForReader(text);
  // With a mark of 3 bytes, reader offset 10 is reported as offset 13.
  result.markSize = static_cast<std::ptrdiff_t>(text.size() - result.readerText.size());
  const auto syntaxError = [&](std::ptrdiff_t readerOffset, const std::string& message) {
    result.syntaxErrors.push_back(
        Finding{readerOffset + result.markSize, Severity::kError, message});
  };

  // The reader's own word for these is "value, object or array expected".
  if (firstContentFrom(result.readerText, 0) < 0) {
    syntaxError(0, result.readerText.empty()
                       ? "the file is empty: the program loads no presets"
                       : "the file holds nothing but white space and comments: the program "
                         "loads no presets");
    return result;
  }

  const char* begin = result.readerText.data();
  const char* end = begin + result.readerText.size();
  // Declared here because its structured errors are asked for after the parse.
  Json::Reader reader;
  const ParseResult outcome = parseJsonWith(reader, begin, end, result.root);
  if (outcome == ParseResult::TooDeep) {
    const std::ptrdiff_t deep = firstValueDeeperThan(result.readerText, kReaderDepthLimit);
    // A negative offset means no such place was found, so the error goes to the start of the
    // reader's text.
    syntaxError(deep < 0 ? 0 : deep, "nesting deeper than " + std::to_string(kReaderDepthLimit) +
                                         " levels: the program loads no presets");
    return result;
  }
  result.parsed = outcome == ParseResult::Parsed;
  if (!result.parsed) {
    for (const Json::Reader::StructuredError& error : reader.getStructuredErrors()) {
      syntaxError(error.offset_start, error.message);
    }
    if (result.syntaxErrors.empty()) {
      // The reader always explains itself, but a failed read must never pass.
      syntaxError(0, "cannot be read as JSON");
    }
  }
  return result;
}
