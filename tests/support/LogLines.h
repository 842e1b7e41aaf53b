#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovrin {

// The lines of `text`, without their end-of-line characters.
std::vector<std::string> linesOf(const std::string& text);

// The same lines less those that echo a sent message, for tests that check what
// was sent on the socket instead.
std::vector<std::string> linesWithoutSends(const std::string& text);

// The lines that start with any of `prefixes`, in order.
std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& prefixes);

int countOf(const std::vector<std::string>& lines, const std::string& exact);

// Success when `expected` appear in `lines` in this order (other lines may come
// between them); the failure names the first line not found.
::testing::AssertionResult containsInOrder(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& expected);

// The last `count` lines (all of them when there are fewer).
std::vector<std::string> lastLines(const std::vector<std::string>& lines, std::size_t count);

// The lines the program logs for a received message: "handleMessage: " and the
// message's styled form, then the empty line that follows every JSON log line.
std::vector<std::string> handleMessageLines(const std::string& json);

}  // namespace tovrin
