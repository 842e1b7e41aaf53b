#pragma once

#include <json/forwards.h>
#include <json/value.h>

#include <string>

namespace tovrin {

// Deepest nesting JsonCpp's classic reader reads; one level more and it throws.
constexpr int kReaderDepthLimit = 1000;

// Deepest nesting of a message the program sends or takes from the camera, the
// message itself being level 1. The camera's deepest reply, a list of one-member
// objects, has 3. The styled form indents every level by three more spaces, so
// a bound keeps what is logged and sent within a small multiple of what came in;
// at the reader's own limit one 6 KB message became 3 MB.
constexpr int kMessageDepthLimit = 8;

// Levels of nesting in `value`: 1 for a scalar or an empty container.
int nestingDepth(const Json::Value& value);

// The text JsonCpp's StyledWriter makes of `value`, ending with a newline.
std::string styledForm(const Json::Value& value);

// Member `name` of `value`, or null when `value` is not an object or lacks it.
// Never inserts and never throws, whatever kind `value` is.
const Json::Value& memberOf(const Json::Value& value, const char* name);
const Json::Value& memberOf(const Json::Value& value, const std::string& name);

// Element `index` of `value`, or null when `value` is not an array or is shorter.
const Json::Value& elementOf(const Json::Value& value, unsigned index);

// The value as an int or a string where the library converts it (null reads as 0
// and ""); false, leaving `out` alone, where the conversion would throw.
bool readInt(const Json::Value& value, int& out);
bool readString(const Json::Value& value, std::string& out);

enum class ParseResult { Parsed, Failed, TooDeep };

// Parses the first value in [begin, end) with `reader`, a classic reader (comments
// allowed and collected, any value at the top); its error details stay in it. The
// reader throws on nesting past kReaderDepthLimit: that gives TooDeep, with
// `value` null, instead of ending the process.
ParseResult parseJsonWith(Json::Reader& reader, const char* begin, const char* end,
                          Json::Value& value);

// The same with a reader of its own; true when the text parsed.
bool parseJson(const char* begin, const char* end, Json::Value& value);

}  // namespace tovrin
