#pragma once

#include "util/JsonSupport.h"

namespace tovrin {

// How deep the program keeps tovrin.json, for loading and the checker alike.

// Where a preset's message stands in tovrin.json: the file, a section, its "modes",
// the preset, its "messages", the message.
constexpr int kMessageLevelInConfig = 6;

// Deepest nesting the program keeps of tovrin.json: a message at its level with
// kMessageDepthLimit levels of its own. At load a message nested deeper than
// kMessageDepthLimit is left out of its preset, and any other value below this
// level is left out of the object or array holding it, so that the logged
// configuration stays within a small multiple of the file.
constexpr int kConfigDepthLimit = kMessageLevelInConfig - 1 + kMessageDepthLimit;

}  // namespace tovrin
