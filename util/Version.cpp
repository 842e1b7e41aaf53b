/*
 * Turns the version macro into one linkable array.
 */
#include "util/Version.h"

#include "TovrinVersion.h"

// Without the header's extern, const would make this file-local.
const char kVersionText[] = TOVRIN_VERSION_TEXT;
