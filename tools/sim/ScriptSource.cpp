#include "tools/sim/ScriptSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "tools/sim/camera/Utf8Text.h"

namespace tovrin::sim {

namespace {

// Far longer than any script a person writes, and small enough to read at once.
constexpr long long kLongestScriptBytes = 16LL * 1024 * 1024;

}  // namespace

bool readScriptSource(const std::string& path, std::string& text, std::string& problem) {
  if (path == "-") {
    std::ostringstream content;
    content << std::cin.rdbuf();
    text = content.str();
    return true;
  }
  // Non-blocking, so that a FIFO with no writer does not hold the simulator up;
  // only a regular file gets read.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    problem = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat status;
  std::string refusal;
  if (fstat(fd, &status) != 0) {
    refusal = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    refusal = "it is a folder, not a script file";
  } else if (!S_ISREG(status.st_mode)) {
    refusal = "not a regular file (use - for standard input)";
  } else if (status.st_size > kLongestScriptBytes) {
    refusal = "larger than 16 MiB, far more than a script";
  }
  if (!refusal.empty()) {
    problem = "cannot read " + path + ": " + refusal;
    close(fd);
    return false;
  }
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      problem = "cannot read " + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(got));
    if (static_cast<long long>(text.size()) > kLongestScriptBytes) {
      problem = "cannot read " + path + ": larger than 16 MiB, far more than a script";
      close(fd);
      return false;
    }
  }
  close(fd);
  return true;
}

bool loadScript(const std::optional<std::string>& path, bool live,
                std::vector<ScriptCommand>& commands) {
  std::string text;
  std::string name = "built-in script";
  if (path) {
    name = *path == "-" ? "<stdin>" : *path;
    std::string problem;
    if (!readScriptSource(*path, text, problem)) {
      std::fprintf(stderr, "tovrin-sim: %s\n", terminalCharacters(problem).c_str());
      return false;
    }
  } else if (!live) {
    text = defaultScriptText();
  }
  const ParsedScript script = parseScript(text);
  for (const ScriptProblem& error : script.errors) {
    std::fprintf(stderr, "%s\n",
                 terminalCharacters(formatScriptProblem(name, error, "error")).c_str());
  }
  if (script.errorsLeftOut > 0) {
    const std::string more =
        name + ": " + std::to_string(script.errorsLeftOut) + " more bad lines not shown";
    std::fprintf(stderr, "tovrin-sim: %s\n", terminalCharacters(more).c_str());
  }
  if (!script.errors.empty()) return false;
  for (const ScriptProblem& warning : script.warnings) {
    std::fprintf(stderr, "%s\n",
                 terminalCharacters(formatScriptProblem(name, warning, "warning")).c_str());
  }
  commands = script.commands;
  return true;
}

}  // namespace tovrin::sim
