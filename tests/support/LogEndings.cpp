#include "tests/support/LogEndings.h"

#include "tests/support/LogLines.h"

namespace tovrin {

const char* const kPeerClosedLine = "No bytes available on readable socket, closing connection";

const std::vector<std::string>& closedByCameraTail() {
  static const std::vector<std::string> tail = {kPeerClosedLine, "closeConnection()",
                                                "closeConnection()"};
  return tail;
}

::testing::AssertionResult endedByStopSignal(const std::vector<std::string>& lines) {
  if (lines.empty() || lines.back() != "closeConnection()") {
    return ::testing::AssertionFailure() << "the log does not end with closeConnection()";
  }
  const int closes = countOf(lines, "closeConnection()");
  const bool closedInPass = countOf(lines, "SOCKET ERROR") + countOf(lines, kPeerClosedLine) > 0;
  // Either line means that the receive pass has closed once already, so the close after the loop
  // makes two.
  const int expected = closedInPass ? 2 : 1;
  if (closes != expected) {
    return ::testing::AssertionFailure()
           << "closeConnection() printed " << closes << " times, expected " << expected;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tovrin
