#pragma once

#include <json/value.h>

#include <string>

namespace tovrin {

// `text` as JsonCpp's classic reader reads it. A text that does not parse fails
// the calling test (and gives a null value): it is the test's own expectation.
Json::Value parseOrFail(const std::string& text);

}  // namespace tovrin
