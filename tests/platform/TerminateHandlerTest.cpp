// The camera's programs end on an exception nothing caught with a line that names
// it and an abort, without the demangler.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/support/Process.h"

namespace tovrin {

namespace {

struct EndCase {
  const char* how;
  const char* line;
};

const EndCase kEnds[] = {
    {"exception", "terminate called after an exception: no room on the card\n"},
    {"other", "terminate called after an exception that is no std::exception\n"},
    {"plain", "terminate called\n"},
};

TEST(TerminateHandler, NamesWhatEndedTheProgramAndAborts) {
  for (const EndCase& row : kEnds) {
    SCOPED_TRACE(row.how);
    Process ending;
    ending.keepErrorsApart();
    ASSERT_TRUE(ending.start({TOVRIN_END_UNCAUGHT, row.how}));
    ASSERT_TRUE(ending.waitForExit(10000));
    EXPECT_EQ(ending.exitCode(), 128 + SIGABRT) << ending.statusText();
    EXPECT_EQ(ending.errors(), row.line);
  }
}

}  // namespace

}  // namespace tovrin
