#include "tools/sim/camera/ProgramLog.h"

namespace tovrin::sim {

bool ProgramLogFilter::shows(const std::string& line) {
  if (closing_) {
    // The program's writer indents everything inside; only the end is flush left.
    if (line.size() == 1 && line[0] == closing_) closing_ = 0;
    return false;
  }
  if (line.empty() || line.compare(0, 17, "SENDING MESSAGE: ") == 0) return false;
  // A dump begins on a line of its own ("SUCCESS" and the like come before it)
  // or after "handleMessage: ".
  const bool opens =
      line == "{" || line == "[" || line == "handleMessage: {" || line == "handleMessage: [";
  if (opens) {
    closing_ = line.back() == '{' ? '}' : ']';
    return false;
  }
  return true;
}

}  // namespace tovrin::sim
