#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "tools/check/Finding.h"

namespace tovrin::check {

// What the checker says about the messages presets send: how the program and the
// camera will take each one that goes out, and the one left unsent for its text.
// `text` is what the reader was given; a message's offsets point into it.

// A message a preset sends: its msg_id, the numbers, member names and escapes
// that go out in another form than written, a token of its own, and a setting of
// system_mode that acts as a switch.
void checkSentMessage(const std::string& text, const Json::Value& message,
                      std::vector<Finding>& findings);

// A message left unsent because its text is not UTF-8: the first bad byte and the
// encoding the file was most likely saved in.
void reportNotUtf8(const std::string& text, const Json::Value& message,
                   std::vector<Finding>& findings);

// A capture preset that sets record and a record preset that sets capture: on a
// camera that notifies such a change as a switch, each applies the other.
// `root` is an object.
void checkModePingPong(const std::string& text, const Json::Value& root,
                       std::vector<Finding>& findings);

}  // namespace tovrin::check
