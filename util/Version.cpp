#include "util/Version.h"

#include "TovrinVersion.h"

namespace tovrin {

// Without the header's extern, const would make this file-local.
const char kVersionText[] = TOVRIN_VERSION_TEXT;

}  // namespace tovrin
