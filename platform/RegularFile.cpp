#include <sys/stat.h>

#include "platform/FileSystem.h"

namespace tovrin {

bool isRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace tovrin
