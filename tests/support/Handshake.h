#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tovrin {

// The wire texts of the program's two requests of its own.
extern const char* const kTokenRequestWire;
std::string systemModeQueryWire(int token);

// How a session opens, as the camera receives it: one token request, then the
// system-mode query with the token granted. A second request before the grant
// would have the camera revoke the first token, so it is a failure here.
struct Handshake {
  int tokenRequests = 0;
  // The last token granted: the one every later message carries.
  int token = -1;
  // Index of the first received message after the opening.
  std::size_t end = 0;
};

// Reads the opening from the texts the camera received, the simulator granting
// `firstToken`, then one more per grant.
::testing::AssertionResult readHandshake(const std::vector<std::string>& received, int firstToken,
                                         Handshake& opening);

// The received texts after the opening.
std::vector<std::string> afterHandshake(const std::vector<std::string>& received,
                                        const Handshake& opening);

}  // namespace tovrin
