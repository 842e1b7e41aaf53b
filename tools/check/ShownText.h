#pragma once

#include <json/value.h>

#include <string>

namespace tovrin::check {

// How the checker shows what a user wrote in its one-line messages.

// `text` in double quotes, with quotes, backslashes, control bytes, C1 control
// characters (U+0080 to U+009F) and bytes that are not well-formed UTF-8 escaped,
// so that odd characters in a user's file show up in a one-line message, none
// prints as a broken character and none acts on the terminal. Each escaped byte
// is \xNN.
std::string quoted(const std::string& text);

// `text` as it may go to a terminal or into JSON: control bytes but the line
// feed, C1 control characters and bytes that are not UTF-8 as \xNN, the rest as
// it is. Text from quoted() comes back unchanged, so a whole line of output may
// pass through it.
std::string printable(const std::string& text);

// A file's name as the checker prints it: escaped as in quoted(), without the
// quotes, so that "\\" stands for a backslash and \xNN for a byte and the name's
// bytes can be read back from what is shown.
std::string shownFileName(const std::string& name);

// Each byte of `pattern` as the one step the program plays it as, in single
// quotes: printable ASCII as itself, any other byte as \xNN.
std::string stepsAsPlayed(const std::string& pattern);

// A short description of a value for a message: strings quoted, other scalars as
// written, containers by kind ("an array", "an object").
std::string describeValue(const Json::Value& value);

}  // namespace tovrin::check
