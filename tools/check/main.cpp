// tovrin-check: checks preset files on the user's computer before they go onto
// the camera's card, where the program only logs that it could not load one.

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tools/check/CheckConfig.h"
#include "tools/check/FileText.h"
#include "tools/check/Finding.h"
#include "tools/check/LineMap.h"
#include "tools/check/ShownText.h"
#include "tools/check/Summary.h"
#include "tools/cli/OptionTable.h"
#include "tools/settings/SettingsDocument.h"
#include "util/Version.h"

namespace tovrin::check {

namespace {

constexpr char kTool[] = "tovrin-check";
// The values rise with severity because main combines the files' statuses with std::max; a new
// status has to fit that order.
constexpr int kExitClean = 0;
constexpr int kExitErrors = 1;
constexpr int kExitUnreadable = 2;

// What standard input ("-") is called in findings, as compilers call it.
constexpr char kStandardInputName[] = "<stdin>";

// Filled in by the callbacks that optionTable builds. An empty cameraPath means that no camera was
// given.
struct CheckOptions {
  bool quiet = false;
  std::string cameraPath;
  bool json = false;
  bool help = false;
  bool version = false;
};

std::vector<cli::ToolOption> optionTable(CheckOptions& options) {
  return {
      cli::flagOption("quiet", 'q', "print the findings only, not the presets", options.quiet),
      {"camera", 'c', "SETTINGS",
       "also check every setting change (msg_id 2)\n"
       "against the camera SETTINGS describes (what\n"
       "tovrin-probe printed on it): a setting it lacks,\n"
       "a value it does not offer, a read-only setting",
       [&options](const char* value, std::string& problem) {
         options.cameraPath = value;
         if (options.cameraPath.empty()) problem = "--camera needs a file";
         return !options.cameraPath.empty();
       }},
      {"format", 0, "FORMAT",
       "text (the default) or json: one JSON object on\n"
       "standard output with every file's findings, for\n"
       "editors and scripts",
       [&options](const char* value, std::string& problem) {
         const std::string format = value;
         if (format != "text" && format != "json") {
           problem = "--format takes text or json, not '" + format + "'";
           return false;
         }
         options.json = format == "json";
         return true;
       }},
      cli::flagOption("help", 'h', "print this help and exit", options.help),
      cli::flagOption("version", 'V', "print the version and exit", options.version),
  };
}

std::string usageText() {
  CheckOptions unused;
  return "Usage: tovrin-check [OPTIONS] [FILE...]\n"
         "\n"
         "Checks tovrin preset files the way the program reads them. FILE defaults to\n"
         "tovrin.json in the current directory; - reads standard input, named <stdin>.\n"
         "\n"
         "Prints every finding as FILE:LINE:COLUMN: error|warning: message, in file order\n"
         "(COLUMN counts characters, as editors do), then, for each camera mode, its\n"
         "presets in the order a double switch steps through them, with the LED patterns\n"
         "each plays and the messages it sends.\n"
         "Errors are parts the program skips or cannot read; warnings are parts it uses\n"
         "differently from how they may look. Findings and presets both go to standard\n"
         "output, findings first; a file that cannot be read is reported on standard\n"
         "error.\n"
         "\n" +
         cli::optionsHelp(optionTable(unused)) +
         "\n"
         "With --format=json: {\"files\": [{\"file\": NAME, \"readable\": true,\n"
         "\"findings\": [{\"line\": N, \"column\": N, \"severity\": \"error\"|\"warning\",\n"
         "\"message\": TEXT}, ...]}, ...]}; a file that cannot be read has\n"
         "\"readable\": false and \"problem\": TEXT instead of findings.\n"
         "\n"
         "In both forms a control byte, a C1 control character or a byte that is not\n"
         "UTF-8, in a file's name or taken from a file, is shown as \\xNN, and a\n"
         "backslash in a file's name as \\\\, so that no output acts on the terminal.\n"
         "\n"
         "Exit status, the worst over all files:\n"
         "  0  no errors (warnings allowed)\n"
         "  1  errors in a file\n"
         "  2  a file or SETTINGS cannot be read (each must be a regular file of at\n"
         "     most 16 MiB), or the command line is wrong\n";
}

// One file's outcome: printed as text at once, or gathered for JSON. Whatever
// comes from the file or its name goes out through printable() or escaped as a
// name: a control sequence in it would act on the terminal, and a byte that is
// not UTF-8 would make the JSON unreadable.
int checkOne(const std::string& argument, const CheckOptions& options,
             const std::vector<settings::CameraSetting>* camera,
             const settings::CameraBehaviour& behaviour, Json::Value& report) {
  const bool standardInput = argument == "-";
  const std::string name = standardInput ? kStandardInputName : shownFileName(argument);
  Json::Value& file = report.append(Json::objectValue);
  file["file"] = name;

  std::string text;
  std::string problem;
  const bool read =
      standardInput ? readStandardInputText(text, problem) : readFileText(argument, text, problem);
  if (!read) {
    std::cerr << kTool << ": " << name << ": cannot read: " << printable(problem) << "\n";
    file["readable"] = false;
    file["problem"] = printable(problem);
    return kExitUnreadable;
  }
  file["readable"] = true;
  file["findings"] = Json::arrayValue;

  const CheckedConfig checked = checkConfigText(text, camera, &behaviour);
  const LineMap& lines = checked.lines;
  for (const Finding& finding : checked.findings) {
    if (!options.json) {
      std::cout << printable(formatFinding(name, lines, finding)) << "\n";
      continue;
    }
    const TextPosition at = lines.positionOf(finding.offset);
    Json::Value& entry = file["findings"].append(Json::objectValue);
    entry["line"] = at.line;
    entry["column"] = at.column;
    entry["severity"] = finding.severity == Severity::kError ? "error" : "warning";
    entry["message"] = printable(finding.message);
  }
  if (checked.parsed && !options.quiet && !options.json) {
    if (!checked.findings.empty()) std::cout << "\n";
    std::cout << printable(describePresets(checked.loaded));
  }
  std::cout.flush();
  return hasErrors(checked.findings) ? kExitErrors : kExitClean;
}

int runCheck(int argc, char** argv) {
  CheckOptions options;
  std::vector<std::string> files;
  std::string problem;
  if (!cli::parseCommandLine(argc, argv, optionTable(options), false, files, problem)) {
    return cli::usageMistake(kTool, problem);
  }
  if (options.help) {
    std::cout << usageText();
    return kExitClean;
  }
  if (options.version) {
    std::cout << kTool << " " << kVersionText << "\n";
    return kExitClean;
  }
  if (files.empty()) files.push_back("tovrin.json");
  if (std::count(files.begin(), files.end(), "-") > 1) {
    return cli::usageMistake(kTool, "standard input (-) can be checked only once");
  }

  // Checking against half a camera would pass what that camera refuses, so a
  // settings document that cannot be read stops the check before any finding.
  std::vector<settings::CameraSetting> camera;
  settings::CameraBehaviour behaviour;
  if (!options.cameraPath.empty()) {
    if (!settings::loadSettingsDocument(options.cameraPath, camera, problem, &behaviour)) {
      std::cerr << kTool << ": " << shownFileName(options.cameraPath)
                << ": cannot read the camera's settings: " << printable(problem) << "\n";
      return kExitUnreadable;
    }
  }

  Json::Value report(Json::arrayValue);
  int status = kExitClean;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // A blank line between files' text output keeps each file's summary apart.
    if (i > 0 && !options.json && !options.quiet) std::cout << "\n";
    status =
        std::max(status, checkOne(files[i], options, options.cameraPath.empty() ? nullptr : &camera,
                                  behaviour, report));
  }
  if (options.json) {
    Json::Value root(Json::objectValue);
    root["files"] = report;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    std::cout << Json::writeString(builder, root) << "\n";
  }
  std::cout.flush();
  return status;
}

}  // namespace

}  // namespace tovrin::check

int main(int argc, char** argv) { return tovrin::check::runCheck(argc, argv); }
