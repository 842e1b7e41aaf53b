#include "tests/support/Handshake.h"

namespace tovrin {

const char* const kTokenRequestWire = R"({   "msg_id" : 257,   "token" : 0})";

std::string systemModeQueryWire(int token) {
  return R"({   "msg_id" : 1,   "token" : )" + std::to_string(token) +
         R"(,   "type" : "system_mode"})";
}

::testing::AssertionResult readHandshake(const std::vector<std::string>& received, int firstToken,
                                         Handshake& opening) {
  std::size_t requests = 0;
  while (requests < received.size() && received[requests] == kTokenRequestWire) ++requests;
  if (requests != 1) {
    return ::testing::AssertionFailure()
           << "expected the session to open with one token request, got " << requests;
  }
  for (std::size_t i = 0; i < requests; ++i) {
    const std::string query = systemModeQueryWire(firstToken + static_cast<int>(i));
    if (requests + i >= received.size() || received[requests + i] != query) {
      return ::testing::AssertionFailure() << "expected the system-mode query " << query
                                           << " as received message " << requests + i;
    }
  }
  opening.tokenRequests = static_cast<int>(requests);
  opening.token = firstToken + static_cast<int>(requests) - 1;
  // One request and one query give 2, so the rest starts at received[2]; with firstToken 5 the
  // token stays 5.
  opening.end = 2 * requests;
  return ::testing::AssertionSuccess();
}

std::vector<std::string> afterHandshake(const std::vector<std::string>& received,
                                        const Handshake& opening) {
  // A session that stopped right after the query has nothing left.
  if (opening.end >= received.size()) return {};
  return std::vector<std::string>(received.begin() + static_cast<std::ptrdiff_t>(opening.end),
                                  received.end());
}

}  // namespace tovrin
