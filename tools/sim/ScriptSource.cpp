#include "tools/sim/ScriptSource.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

bool readScriptSource(const std::string& path, std::string& text, std::string& problem) {
  std::ostringstream content;
  if (path == "-") {
    content << std::cin.rdbuf();
    text = content.str();
    return true;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    problem = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  content << file.rdbuf();
  text = content.str();
  return true;
}
