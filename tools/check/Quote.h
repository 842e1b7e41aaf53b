#pragma once

#include <string>

#include <json/value.h>

// `text` in double quotes, with quotes, backslashes and control bytes escaped, so
// that odd characters in a user's file show up in a one-line message.
std::string quoted(const std::string& text);

// A short description of a value for a message: strings quoted, other scalars as
// written, containers by kind ("an array", "an object").
std::string describeValue(const Json::Value& value);
