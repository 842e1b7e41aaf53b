/*
 * Gives tests a scratch folder that lives as long as its object, plus whole-file read, write and
 * copy helpers that report failure through their return value.
 */
#include "tests/e2e/TempDir.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// remove() handles both files and empty directories; a nonzero result stops the nftw walk.
int removeEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

}  // namespace

TempDir::TempDir() {
  std::string pattern = "/tmp/tovrin-e2e-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern then holds the real path. On failure
  // path_ stays empty and the destructor removes nothing.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
  // FTW_DEPTH visits contents before their folder, which must be empty to be removed. FTW_PHYS
  // keeps the walk from following symbolic links out of the folder.
  if (!path_.empty()) nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

bool writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Closing flushes the buffer, so a late write error still shows in the state returned below.
  out.close();
  return static_cast<bool>(out);
}

bool readFile(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  // An empty file sets the fail bit on buffer, which is not tested, so it still reads as "" with
  // true.
  buffer << in.rdbuf();
  content = buffer.str();
  return true;
}

bool copyExecutable(const std::string& from, const std::string& to) {
  std::string content;
  // A newly written file has no execute permission, so the mode is set last, once the content is
  // in place.
  return readFile(from, content) && writeFile(to, content) && chmod(to.c_str(), 0755) == 0;
}
