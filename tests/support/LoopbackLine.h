#pragma once

#include <json/value.h>

#include <vector>

#include "tests/support/LoopbackPair.h"

namespace tovrin {

// A connected TCP pair on loopback, standing in for the camera's command service:
// the controller sends on programEnd(), the test reads what arrived at the other
// end.
class LoopbackLine {
 public:
  LoopbackLine();

  int programEnd() const { return pair_.programEnd; }

  // Everything that arrived since the last call, cut into its JSON objects.
  std::vector<Json::Value> takeMessages();

 private:
  LoopbackPair pair_;
};

}  // namespace tovrin
