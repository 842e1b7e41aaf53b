#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

// The wire texts of the program's two requests of its own.
extern const char* const kTokenRequestWire;
std::string systemModeQueryWire(int token);

// How a session opens, as the camera receives it: the token request, then one
// system-mode query per token granted. The request goes out twice when the first
// one left at elapsed time 0 and its grant had not arrived by the next pass: a
// request time of 0 reads as "none sent yet".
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
