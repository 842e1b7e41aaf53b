// What the timeline leaves out of the program's log by default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sim/camera/ProgramLog.h"

namespace tovrin::sim {
namespace {

TEST(ProgramLogFilter, LeavesOutDumpsAndEchoesOnly) {
  const struct {
    const char* line;
    bool shown;
  } log[] = {
      {"SUCCESS", true},
      {"{", false},
      {"   \"capture\" : {", false},
      {"      \"modes\" : []", false},
      {"   }", false},
      {"}", false},
      {"SENDING MESSAGE: {   \"msg_id\" : 257,   \"token\" : 0}", false},
      {"handleMessage: {", false},
      {"   \"msg_id\" : 257", false},
      {"}", false},
      {"", false},
      {"TOKEN RESPONSE", true},
      {"Switching capture to: {odd}", true},
      {"MSG 2 not handled", true},
      {"ERROR LOADING: ", true},
      {"null", true},
      {"[", false},
      {"   1", false},
      {"]", false},
      {"}", true},  // no dump open: a line like any other
      {"closeConnection()", true},
  };
  ProgramLogFilter filter;
  for (const auto& entry : log) {
    EXPECT_EQ(filter.shows(entry.line), entry.shown) << entry.line;
  }
}

}  // namespace
}  // namespace tovrin::sim
