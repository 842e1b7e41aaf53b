#pragma once

#include <json/value.h>

#include <string>

// `text` in double quotes, with quotes, backslashes, control bytes and bytes that
// are not well-formed UTF-8 escaped, so that odd characters in a user's file show
// up in a one-line message and none prints as a broken character.
std::string quoted(const std::string& text);

// Each byte of `pattern` as the one step the program plays it as, in single
// quotes: printable ASCII as itself, any other byte as \xNN.
std::string stepsAsPlayed(const std::string& pattern);

// A short description of a value for a message: strings quoted, other scalars as
// written, containers by kind ("an array", "an object").
std::string describeValue(const Json::Value& value);
