#include "tests/support/Files.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace tovrin {

bool writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Closing before the check lets a failed flush show in the result.
  out.close();
  return static_cast<bool>(out);
}

bool readFile(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  content = buffer.str();
  return true;
}

bool copyExecutable(const std::string& from, const std::string& to) {
  std::string content;
  return readFile(from, content) && writeFile(to, content) && chmod(to.c_str(), 0755) == 0;
}

std::string contentOf(const std::string& path) {
  std::string content;
  return readFile(path, content) ? content : "";
}

}  // namespace tovrin
