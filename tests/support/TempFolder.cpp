#include "tests/support/TempFolder.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace tovrin {

namespace {

int removeEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

}  // namespace

TempFolder::TempFolder() {
  std::string pattern = "/tmp/tovrin-test-XXXXXX";
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
  // FTW_DEPTH visits contents before their folder, which must be empty for remove; FTW_PHYS keeps
  // symbolic links from being followed.
  if (!path_.empty()) nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempFolder::file(const std::string& name) const { return path_ + "/" + name; }

}  // namespace tovrin
