#include "tools/sim/Script.h"

#include <cstdio>

namespace {

// A day: anything longer is surely a typo, and it keeps the sum of waits far
// from overflowing.
constexpr long kLongestWaitMs = 24L * 60 * 60 * 1000;

const std::string kMillisecondsRule =
    "one whole number of milliseconds from 0 to " + std::to_string(kLongestWaitMs) + " (a day)";

// The C locale's white space. The blank-line test, the end of a command's name
// and the word splitter all use this one set: where they disagreed, a line of a
// form feed alone reached the command table with no words.
const char kWhiteSpace[] = " \t\n\v\f\r";

// The lines of `text`, ended by "\n", "\r\n" or a lone "\r", as editors save them.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') {
      line += c;
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// `word` with control bytes escaped, so that an error message shows them instead
// of letting them act on the terminal.
std::string printable(const std::string& word) {
  std::string out;
  for (const char c : word) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '\\' || c == '"') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::size_t end = 0;
  for (;;) {
    const std::size_t start = text.find_first_not_of(kWhiteSpace, end);
    if (start == std::string::npos) break;
    end = text.find_first_of(kWhiteSpace, start);
    words.push_back(text.substr(start, end - start));
  }
  return words;
}

bool parseMilliseconds(const std::string& word, int& ms) {
  if (word.empty() || word.size() > 9) return false;
  long value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > kLongestWaitMs) return false;
  ms = static_cast<int>(value);
  return true;
}

// Fills `command` from the words of one line; returns what is wrong, or "".
std::string parseWords(const std::vector<std::string>& words, ScriptCommand& command) {
  const std::string& name = words[0];
  const std::size_t arguments = words.size() - 1;

  if (name == "wait") {
    command.kind = CommandKind::Wait;
    if (arguments != 1 || !parseMilliseconds(words[1], command.ms)) {
      return "wait needs " + kMillisecondsRule;
    }
    return "";
  }
  if (name == "switch" || name == "mode") {
    command.kind = name == "switch" ? CommandKind::Switch : CommandKind::SetMode;
    const auto mode = arguments == 1 ? parseMode(words[1]) : std::nullopt;
    if (!mode) return name + " needs capture or record";
    command.mode = *mode;
    return "";
  }
  if (name == "double") {
    command.kind = CommandKind::Double;
    command.ms = kDefaultDoubleGapMs;
    if (arguments > 1 || (arguments == 1 && !parseMilliseconds(words[1], command.ms))) {
      return "double takes at most one number, the gap: " + kMillisecondsRule;
    }
    return "";
  }
  if (name == "client") {
    command.kind = CommandKind::Client;
    if (arguments != 1 || (words[1] != "take" && words[1] != "leave")) {
      return "client needs take or leave";
    }
    command.take = words[1] == "take";
    return "";
  }
  if (name == "notify") {
    command.kind = CommandKind::Notify;
    if (arguments == 0) return "notify needs a type, e.g. battery";
    command.text = words[1];
    for (std::size_t i = 2; i < words.size(); ++i) {
      command.param += (i > 2 ? " " : "") + words[i];
    }
    return "";
  }
  const struct {
    const char* name;
    CommandKind kind;
  } bareCommands[] = {
      {"disconnect", CommandKind::Disconnect},
      {"close", CommandKind::Close},
      {"reset", CommandKind::Reset},
  };
  for (const auto& bare : bareCommands) {
    if (name != bare.name) continue;
    command.kind = bare.kind;
    if (arguments != 0) return name + " takes no argument";
    return "";
  }
  return "unknown command \"" + printable(name) + "\"";
}

}  // namespace

ParsedScript parseScript(const std::string& text) {
  ParsedScript script;
  int lineNumber = 0;
  bool ended = false;
  for (const std::string& line : linesOf(text)) {
    ++lineNumber;

    const std::size_t start = line.find_first_not_of(kWhiteSpace);
    if (start == std::string::npos || line[start] == '#') continue;

    ScriptCommand command;
    command.lineNumber = lineNumber;
    std::string problem;
    const std::size_t nameEnd = line.find_first_of(kWhiteSpace, start);
    if (line.compare(start, nameEnd - start, "send") == 0) {
      command.kind = CommandKind::Send;
      if (nameEnd != std::string::npos) command.text = line.substr(nameEnd + 1);
      if (command.text.empty()) problem = "send needs the text to send";
    } else {
      const std::size_t comment = line.find('#', start);
      problem = parseWords(wordsOf(line.substr(start, comment - start)), command);
    }
    if (!problem.empty()) {
      script.commands.clear();
      script.error = "line " + std::to_string(lineNumber) + ": " + problem;
      return script;
    }

    if (ended) {
      script.warnings.push_back("line " + std::to_string(lineNumber) +
                                ": never runs, the script ends before it");
      continue;
    }
    script.commands.push_back(command);
    ended = command.kind == CommandKind::Close || command.kind == CommandKind::Reset;
  }
  return script;
}

const char* defaultScriptText() {
  return "wait 1000\n"
         "switch record\n"
         "wait 1500\n"
         "double\n"
         "wait 1500\n"
         "close\n";
}
