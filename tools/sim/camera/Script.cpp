#include "tools/sim/camera/Script.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

#include "tools/text/EditDistance.h"

namespace tovrin::sim {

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

bool isBlank(char c) { return c != '\0' && std::strchr(kWhiteSpace, c) != nullptr; }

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

struct Word {
  std::string text;
  std::size_t at;  // byte offset in the line
};

// The words of line[from, to), blank-separated, each with where it starts.
std::vector<Word> wordsOf(const std::string& line, std::size_t from, std::size_t to) {
  std::vector<Word> words;
  std::size_t i = from;
  while (i < to) {
    while (i < to && isBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < to && !isBlank(line[i])) ++i;
    if (i > start) words.push_back({line.substr(start, i - start), start});
  }
  return words;
}

// Characters (UTF-8 sequences) before byte `at`, plus one: the column editors show.
int columnOf(const std::string& line, std::size_t at) {
  int column = 1;
  for (std::size_t i = 0; i < at && i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xc0) != 0x80) ++column;
  }
  return column;
}

const char* const kCommandNames[] = {"wait", "switch", "double", "disconnect", "mode",
                                     "send", "client", "notify", "close",      "reset"};

// The command `word` is most likely a slip for, or "" when none is near: at
// most two edits, and fewer than the word's length.
std::string closestCommand(const std::string& word) {
  // The commands are lower case; "Wait" is as near "wait" as "wait" is.
  std::string lowered = word;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string best;
  std::size_t bestDistance = 3;
  for (const char* name : kCommandNames) {
    const std::size_t distance = text::editDistance(lowered, name, bestDistance);
    if (distance < bestDistance && distance < word.size()) {
      best = name;
      bestDistance = distance;
    }
  }
  return best;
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

// What is wrong with one line's words, and where.
struct LineProblem {
  std::string message;
  std::size_t at = 0;
};

// A mode name goes into the camera's JSON reply as it stands, so it may hold
// nothing that would need escaping there.
bool isPlainName(const std::string& name) {
  for (const char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '"' || c == '\\') return false;
  }
  return true;
}

// Fills `command` from the words of one line; returns what is wrong, if anything.
std::optional<LineProblem> parseWords(const std::vector<Word>& words, std::size_t lineEnd,
                                      ScriptCommand& command) {
  const std::string& name = words[0].text;
  const std::size_t arguments = words.size() - 1;
  // A missing argument is wanted where the line ends; a bad one is where it stands.
  const std::size_t argumentAt = arguments >= 1 ? words[1].at : lineEnd;
  const std::size_t extraAt = words.back().at;

  if (name == "wait") {
    command.kind = CommandKind::Wait;
    if (arguments == 1 && parseMilliseconds(words[1].text, command.ms)) return std::nullopt;
    return LineProblem{"wait needs " + kMillisecondsRule, arguments > 1 ? extraAt : argumentAt};
  }
  if (name == "switch") {
    command.kind = CommandKind::Switch;
    const auto mode = arguments == 1 ? parseMode(words[1].text) : std::nullopt;
    if (mode) {
      command.mode = *mode;
      return std::nullopt;
    }
    return LineProblem{"switch needs capture or record", arguments > 1 ? extraAt : argumentAt};
  }
  if (name == "mode") {
    command.kind = CommandKind::SetMode;
    if (arguments != 1)
      return LineProblem{"mode needs one name", arguments > 1 ? extraAt : argumentAt};
    const std::string& modeWord = words[1].text;
    if (!isPlainName(modeWord)) {
      return LineProblem{"mode takes a name without quotes, backslashes or control characters",
                         argumentAt};
    }
    const auto mode = parseMode(modeWord);
    if (mode) {
      command.mode = *mode;
    } else {
      command.modeName = modeWord;
    }
    return std::nullopt;
  }
  if (name == "double") {
    command.kind = CommandKind::Double;
    command.ms = kDefaultDoubleGapMs;
    if (arguments > 1 || (arguments == 1 && !parseMilliseconds(words[1].text, command.ms))) {
      return LineProblem{"double takes at most one number, the gap: " + kMillisecondsRule,
                         arguments > 1 ? words[2].at : argumentAt};
    }
    return std::nullopt;
  }
  if (name == "client") {
    command.kind = CommandKind::Client;
    static const struct {
      const char* word;
      ClientAction action;
    } kActions[] = {{"take", ClientAction::Take},     {"leave", ClientAction::Leave},
                    {"ask", ClientAction::Ask},       {"answer", ClientAction::Answer},
                    {"ignore", ClientAction::Ignore}, {"send", ClientAction::Send}};
    const char* const rule = "client needs take, leave, ask, answer, ignore or send TEXT";
    if (arguments == 0) return LineProblem{rule, argumentAt};
    bool known = false;
    for (const auto& action : kActions) {
      if (words[1].text != action.word) continue;
      known = true;
      command.client = action.action;
    }
    if (!known) return LineProblem{rule, argumentAt};
    if (command.client == ClientAction::Send) {
      if (arguments == 1) return LineProblem{"client send needs the message to send", extraAt};
      // Words joined by one space: the message is JSON, where spacing means nothing.
      for (std::size_t i = 2; i < words.size(); ++i) {
        command.text += (i > 2 ? " " : "") + words[i].text;
      }
    } else if (arguments > 1) {
      return LineProblem{rule, extraAt};
    }
    return std::nullopt;
  }
  if (name == "notify") {
    command.kind = CommandKind::Notify;
    if (arguments == 0) return LineProblem{"notify needs a type, e.g. battery", argumentAt};
    command.text = words[1].text;
    for (std::size_t i = 2; i < words.size(); ++i) {
      command.param += (i > 2 ? " " : "") + words[i].text;
    }
    return std::nullopt;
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
    if (arguments != 0) return LineProblem{name + " takes no argument", argumentAt};
    return std::nullopt;
  }
  std::string message = "unknown command \"" + printable(name) + "\"";
  const std::string closest = closestCommand(name);
  if (!closest.empty()) message += "; did you mean \"" + closest + "\"?";
  return LineProblem{message, words[0].at};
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
    std::optional<LineProblem> problem;
    const std::size_t nameEnd = line.find_first_of(kWhiteSpace, start);
    if (line.compare(start, nameEnd - start, "send") == 0) {
      command.kind = CommandKind::Send;
      if (nameEnd != std::string::npos) command.text = line.substr(nameEnd + 1);
      if (command.text.empty()) problem = LineProblem{"send needs the text to send", line.size()};
    } else {
      const std::size_t comment = std::min(line.find('#', start), line.size());
      std::size_t end = comment;
      while (end > start && isBlank(line[end - 1])) --end;
      problem = parseWords(wordsOf(line, start, end), end, command);
    }
    if (problem) {
      if (script.errors.size() < kMostScriptErrors) {
        script.errors.push_back({lineNumber, columnOf(line, problem->at), problem->message});
      } else {
        ++script.errorsLeftOut;
      }
      continue;
    }

    if (ended) {
      script.warnings.push_back(
          {lineNumber, columnOf(line, start), "never runs, the script ends before it"});
      continue;
    }
    script.commands.push_back(command);
    ended = command.kind == CommandKind::Close || command.kind == CommandKind::Reset;
  }
  if (!script.errors.empty()) script.commands.clear();
  return script;
}

std::string formatScriptProblem(const std::string& name, const ScriptProblem& problem,
                                const char* severity) {
  return name + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) + ": " +
         severity + ": " + problem.message;
}

const char* defaultScriptText() {
  return "wait 1000\n"
         "switch record\n"
         "wait 1500\n"
         "double\n"
         "wait 1500\n"
         "close\n";
}

}  // namespace tovrin::sim
