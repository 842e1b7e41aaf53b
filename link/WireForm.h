#pragma once

#include <json/value.h>

#include <string>

namespace tovrin {

// The text the camera's service reads: the styled form with the layout's newlines
// and tabs deleted. Escaped newlines and tabs inside strings are backslash
// sequences by then and stay. No delimiter follows a message.
std::string wireForm(const Json::Value& message);

}  // namespace tovrin
