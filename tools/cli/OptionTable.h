#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tovrin::cli {

// One option of a desk tool: its names, whether it takes a value, its line in
// --help and what it does. A tool's options are one table of these, so a new
// option is one entry.
struct ToolOption {
  const char* longName;   // "script" for --script
  char shortName;         // 's' for -s, or 0 for none
  const char* valueName;  // "FILE" when it takes a value, nullptr when not
  const char* help;       // its text in --help; '\n' continues it on the next line
  // Takes the value (nullptr for an option without one); false, with what is
  // wrong in `problem`, for a bad value.
  std::function<bool(const char* value, std::string& problem)> apply;
  // The rest of the command line is operands, whatever they look like (--run).
  bool endsOptions = false;
};

// An option that takes no value and only raises `flag`, which must outlive the
// table.
ToolOption flagOption(const char* longName, char shortName, const char* help, bool& flag);

// Reads argv[1..] with getopt_long(3): long options with "=VALUE" or VALUE as
// the next argument (or any unique abbreviation), short ones as "-sVALUE" or
// "-s VALUE", and "--" ending the options. With `optionsBeforeOperands` the first
// operand ends the options too (a program to run keeps its own); otherwise
// options and operands may come in any order. The operands go to `operands`.
// False, with one line on what is wrong in `problem`, for a bad command line.
bool parseCommandLine(int argc, char** argv, const std::vector<ToolOption>& options,
                      bool optionsBeforeOperands, std::vector<std::string>& operands,
                      std::string& problem);

// The options' part of --help: "  -s, --script=FILE  text", aligned.
std::string optionsHelp(const std::vector<ToolOption>& options);

// What a tool prints on a usage mistake, to standard error: "TOOL: PROBLEM" and
// where to read more. Returns the status for it, 2, as grep and diff use.
int usageMistake(const char* tool, const std::string& problem);

constexpr int kUsageMistakeStatus = 2;

}  // namespace tovrin::cli
