#pragma once

#include <json/value.h>

#include <string>

// What the program will do with a loaded configuration: for each mode its presets
// in the order a double switch steps through them (a mode other than capture and
// record says how it is reached instead), each with the LED patterns it plays and
// the number of messages it sends.
std::string describePresets(const Json::Value& root);
