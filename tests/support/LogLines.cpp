#include "tests/support/LogLines.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <sstream>

namespace tovrin {

std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& prefixes) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    for (const std::string& prefix : prefixes) {
      if (line.compare(0, prefix.size(), prefix) == 0) {
        found.push_back(line);
        // One match is enough; without this a line matching two prefixes would be listed twice.
        break;
      }
    }
  }
  return found;
}

int countOf(const std::vector<std::string>& lines, const std::string& exact) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), exact));
}

::testing::AssertionResult containsInOrder(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& expected) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    while (at < lines.size() && lines[at] != expected[i]) ++at;
    if (at == lines.size()) {
      return ::testing::AssertionFailure()
             << "line " << i << " of the expected sequence not found in order: \"" << expected[i]
             << "\"";
    }
    // Step past the match, so that a text expected twice needs two lines.
    ++at;
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::string> lastLines(const std::vector<std::string>& lines, std::size_t count) {
  // Returning early also keeps the iterator below from stepping before the start.
  if (lines.size() <= count) return lines;
  return std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(count), lines.end());
}

std::vector<std::string> handleMessageLines(const std::string& json) {
  Json::Value message;
  Json::Reader reader;
  if (!reader.parse(json, message)) return {"(the test's own JSON does not parse: " + json + ")"};
  Json::StyledWriter writer;
  std::istringstream styled("handleMessage: " + writer.write(message));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(styled, line)) lines.push_back(line);
  // The styled text ends in a newline, after which getline yields no further line, so the empty
  // line is added by hand.
  lines.push_back("");
  return lines;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> linesWithoutSends(const std::string& text) {
  std::vector<std::string> kept;
  for (const std::string& line : linesOf(text)) {
    // Searching backwards from position 0 tests only the start of the line.
    if (line.rfind("SENDING MESSAGE: ", 0) != 0) kept.push_back(line);
  }
  return kept;
}

}  // namespace tovrin
