#pragma once

#include <cstddef>
#include <string>

// How many single-byte insertions, deletions and substitutions turn `a` into `b`:
// how near a misspelt name or value is to one that is known.
std::size_t editDistance(const std::string& a, const std::string& b);
