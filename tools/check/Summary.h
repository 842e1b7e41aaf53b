#pragma once

#include <string>

#include "presets/ConfigLoader.h"

namespace tovrin::check {

// What the program will do with a loaded configuration: for each mode its presets
// in the order a double switch steps through them (a mode other than capture and
// record says how it is reached instead), each with the LED patterns it plays and
// the number of messages it sends, as `loaded` decoded them.
std::string describePresets(const LoadedConfig& loaded);

}  // namespace tovrin::check
