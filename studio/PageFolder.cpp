#include "platform/FileSystem.h"

namespace tovrin {

// The page is no file of its own: the program reads tovrin.json from the page's
// working folder, where the session writes it.
std::string executableFolder() { return ""; }

}  // namespace tovrin
