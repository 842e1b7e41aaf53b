#include <unistd.h>

#include "platform/FileSystem.h"

namespace tovrin {

std::string executableFolder() {
  char path[1024];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length < 0) return "";
  path[length] = '\0';
  const std::string text(path);
  const std::string::size_type slash = text.rfind('/');
  if (slash == std::string::npos) return text;
  return text.substr(0, slash + 1);
}

}  // namespace tovrin
