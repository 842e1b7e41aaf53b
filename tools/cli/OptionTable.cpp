#include "tools/cli/OptionTable.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tovrin::cli {

namespace {

std::string shown(const ToolOption& option) { return std::string("--") + option.longName; }

// getopt_long takes a unique abbreviation; one that fits several names is
// refused, and the message should say so rather than "unknown".
std::string unknownLongOption(const std::vector<ToolOption>& options, const std::string& argument) {
  const std::string name = argument.substr(2, argument.find('=') - 2);
  std::string matches;
  int count = 0;
  for (const ToolOption& option : options) {
    if (std::strncmp(option.longName, name.c_str(), name.size()) != 0) continue;
    matches += (count++ ? ", " : "") + shown(option);
  }
  if (count > 1) return "option '--" + name + "' is ambiguous: it may be " + matches;
  return "unknown option '" + argument.substr(0, argument.find('=')) + "'";
}

// What getopt_long reads the table as: the short options' string and one long
// option per entry.
struct GetoptTables {
  std::string shortOptions;
  std::vector<option> longOptions;
};

// A value of its own per long option: getopt_long takes an abbreviation that
// fits several options with equal values as the first of them.
constexpr int kLongBase = 256;

GetoptTables getoptTables(const std::vector<ToolOption>& options, bool optionsBeforeOperands) {
  GetoptTables tables;
  // '+' stops at the first operand; ':' tells a missing value from an unknown option.
  tables.shortOptions = optionsBeforeOperands ? "+:" : ":";
  for (const ToolOption& entry : options) {
    const int hasValue = entry.valueName ? required_argument : no_argument;
    const int value = kLongBase + static_cast<int>(tables.longOptions.size());
    tables.longOptions.push_back({entry.longName, hasValue, nullptr, value});
    if (entry.shortName) {
      tables.shortOptions += entry.shortName;
      if (entry.valueName) tables.shortOptions += ':';
    }
  }
  tables.longOptions.push_back({nullptr, 0, nullptr, 0});
  return tables;
}

// The entry getopt_long's answer `found` is about, for `argument` as written;
// null for none.
const ToolOption* entryFound(const std::vector<ToolOption>& options, int found,
                             const char* argument) {
  if (found >= kLongBase) return &options[static_cast<std::size_t>(found - kLongBase)];
  if (std::strncmp(argument, "--", 2) == 0) {
    // getopt_long leaves the index unset when the value is missing.
    const std::string name = std::string(argument + 2).substr(0, std::strcspn(argument + 2, "="));
    for (const ToolOption& option : options) {
      if (std::strncmp(option.longName, name.c_str(), name.size()) == 0) return &option;
    }
    return nullptr;
  }
  const int letter = found == ':' ? optopt : found;
  for (const ToolOption& option : options) {
    if (option.shortName && option.shortName == letter) return &option;
  }
  return nullptr;
}

}  // namespace

ToolOption flagOption(const char* longName, char shortName, const char* help, bool& flag) {
  return {longName, shortName, nullptr, help, [&flag](const char*, std::string&) {
            flag = true;
            return true;
          }};
}

bool parseCommandLine(int argc, char** argv, const std::vector<ToolOption>& options,
                      bool optionsBeforeOperands, std::vector<std::string>& operands,
                      std::string& problem) {
  const GetoptTables tables = getoptTables(options, optionsBeforeOperands);
  opterr = 0;
  optind = 0;  // glibc: start afresh, so the tests may parse several command lines
  for (;;) {
    const int found =
        getopt_long(argc, argv, tables.shortOptions.c_str(), tables.longOptions.data(), nullptr);
    if (found == -1) break;
    const char* argument = argv[optind - 1];
    if (found == '?') {
      if (optopt >= kLongBase) {
        problem = "option " + shown(options[static_cast<std::size_t>(optopt - kLongBase)]) +
                  " takes no value";
      } else if (optopt) {
        problem = std::string("unknown option '-") + char(optopt) + "'";
      } else {
        problem = unknownLongOption(options, argument);
      }
      return false;
    }
    const ToolOption* entry = entryFound(options, found, argument);
    if (found == ':') {
      problem = entry ? "option " + shown(*entry) + " needs a value (" + shown(*entry) + "=" +
                            entry->valueName + ")"
                      : std::string("option '") + argument + "' needs a value";
      return false;
    }
    if (!entry) {
      problem = std::string("unknown option '") + argument + "'";
      return false;
    }
    if (entry->apply && !entry->apply(optarg, problem)) {
      if (problem.empty()) problem = "bad value for " + shown(*entry);
      return false;
    }
    if (entry->endsOptions) break;
  }
  for (int i = optind; i < argc; ++i) operands.push_back(argv[i]);
  return true;
}

std::string optionsHelp(const std::vector<ToolOption>& options) {
  std::vector<std::string> names;
  std::size_t width = 0;
  for (const ToolOption& option : options) {
    std::string name = option.shortName ? std::string("-") + option.shortName + ", " : "    ";
    name += shown(option);
    if (option.valueName) name += std::string("=") + option.valueName;
    width = std::max(width, name.size());
    names.push_back(name);
  }
  std::string help;
  for (std::size_t i = 0; i < options.size(); ++i) {
    std::string line = "  " + names[i] + std::string(width - names[i].size() + 2, ' ');
    const std::string indent(line.size(), ' ');
    for (const char* c = options[i].help; *c; ++c) {
      line += *c;
      if (*c == '\n') line += indent;
    }
    help += line + "\n";
  }
  return help;
}

int usageMistake(const char* tool, const std::string& problem) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", tool, problem.c_str(), tool);
  return kUsageMistakeStatus;
}

}  // namespace tovrin::cli
