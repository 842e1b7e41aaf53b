#include "tests/fuzz/cases/ScriptCase.h"

#include <algorithm>

#include "tests/fuzz/cases/CaseSupport.h"
#include "tools/sim/camera/Script.h"

namespace tovrin {

using namespace sim;

namespace {

// The longest wait or gap a script may give: a day.
constexpr int kLongestMs = 24 * 60 * 60 * 1000;

bool sameCommand(const ScriptCommand& a, const ScriptCommand& b, int lineShift) {
  return a.kind == b.kind && a.lineNumber + lineShift == b.lineNumber && a.ms == b.ms &&
         a.mode == b.mode && a.text == b.text;
}

// `lines` is an upper bound: "a\r\nb" gives 3, as both characters of the line end are counted.
std::string checkCommands(const ParsedScript& script, int lines) {
  if (!script.errors.empty()) {
    if (!script.commands.empty()) return "a script with an error still has commands";
    for (const ScriptProblem& error : script.errors) {
      if (error.line < 1 || error.line > lines || error.column < 1)
        return "an error at " + std::to_string(error.line) + ":" + std::to_string(error.column) +
               " is outside the script";
    }
    return "";
  }
  // Starting from 0 makes the first command's line at least 1, and the strict comparison refuses
  // two commands on one line.
  int previousLine = 0;
  for (std::size_t i = 0; i < script.commands.size(); ++i) {
    const ScriptCommand& command = script.commands[i];
    const std::string where = "command " + std::to_string(i) + ": ";
    if (command.lineNumber <= previousLine || command.lineNumber > lines)
      return where + "line " + std::to_string(command.lineNumber) +
             " is out of order or past the end";
    previousLine = command.lineNumber;
    // Both ends are allowed: 0 and 86400000 ms pass.
    if ((command.kind == CommandKind::Wait || command.kind == CommandKind::Double) &&
        (command.ms < 0 || command.ms > kLongestMs))
      return where + std::to_string(command.ms) + " ms is out of range";
    if (command.kind == CommandKind::Send &&
        (command.text.empty() || command.text.find_first_of("\r\n") != std::string::npos))
      return where + "send text is empty or spans lines";
    const bool ends = command.kind == CommandKind::Close || command.kind == CommandKind::Reset;
    if (ends && i + 1 != script.commands.size()) return where + "commands follow the end";
  }
  return "";
}

}  // namespace

std::string runScriptCase(const uint8_t* data, std::size_t size) {
  const std::string text = textOf(data, size);
  const ParsedScript script = parseScript(text);
  // A bound, not the count: every line but the last ends in one of these.
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n') +
                                         std::count(text.begin(), text.end(), '\r'));
  const std::string problem = checkCommands(script, lines);
  if (!problem.empty()) return problem;

  // The prefix holds a single line end, its last character, so lines move by exactly 1 and columns
  // stay put.
  const ParsedScript shifted = parseScript(" \t\v\f\n" + text);
  if (shifted.errors.size() != script.errors.size() ||
      shifted.errorsLeftOut != script.errorsLeftOut)
    return "a line of white space before the script changes its errors";
  for (std::size_t i = 0; i < script.errors.size(); ++i) {
    if (shifted.errors[i].line != script.errors[i].line + 1 ||
        shifted.errors[i].column != script.errors[i].column ||
        shifted.errors[i].message != script.errors[i].message)
      return "a line of white space before the script moves error " + std::to_string(i);
  }
  if (shifted.commands.size() != script.commands.size() ||
      shifted.warnings.size() != script.warnings.size())
    return "a line of white space before the script changes its commands or warnings";
  // The sizes were found equal above, so `i` is valid in both lists.
  for (std::size_t i = 0; i < script.commands.size(); ++i) {
    if (!sameCommand(script.commands[i], shifted.commands[i], 1))
      return "a line of white space before the script changes command " + std::to_string(i);
  }
  return "";
}

}  // namespace tovrin
