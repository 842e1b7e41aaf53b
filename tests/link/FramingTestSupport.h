#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "link/MessageFramer.h"

namespace tovrin {

// What one framing pass left behind.
struct FramedRead {
  bool queued = false;
  std::string bufferAfter;
};

// Feeds `reads` one after another to one framer, as the receive pass does across
// reads. Collects the queued values, the
// log, and the state after each read.
struct FramingRun {
  std::vector<FramedRead> reads;
  std::vector<Json::Value> messages;
  std::string log;
  std::string exception;  // what framing threw, if it threw
};
FramingRun frameReads(const std::vector<std::string>& reads);

// `text` as JsonCpp's classic reader reads it on its own, comments collected.
Json::Value readerValue(const std::string& text);

// The styled form, which carries the value's comments as well as its content.
std::string styled(const Json::Value& value);

}  // namespace tovrin
