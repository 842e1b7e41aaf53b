#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace tovrin {

// The text the camera's service reads: the styled form with the layout's newlines
// and tabs deleted. Escaped newlines and tabs inside strings are backslash
// sequences by then and stay. No delimiter follows a message.
std::string wireForm(const Json::Value& message);

// A message's wire form built once, with a slot for the session's token: what a
// long preset message costs to lay out is paid when the file loads, not at each
// switch. Sent as it is when the message names its own token.
struct StampableWireForm {
  bool hasOwnToken = false;
  std::string beforeToken;  // all of it when hasOwnToken
  std::string afterToken;
};
StampableWireForm stampableWireForm(const Json::Value& message);
// The same bytes as wireForm of `message` with "token" set to `token` (or as it
// is, when it names its own).
std::string stampedWireForm(const StampableWireForm& form, int32_t token);

}  // namespace tovrin
