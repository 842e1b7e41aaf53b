#pragma once

#include <cstddef>
#include <string>

namespace tovrin::text {

// How many single-byte insertions, deletions and substitutions turn `a` into `b`,
// counted only as far as `limit`: a distance beyond it is returned as limit + 1.
// It tells how near a misspelt name or value is to a known one, and a name is
// near only within a few edits, so the count stops there: it costs at most
// (2 * limit + 1) steps per byte of the shorter text, and none at all when the
// lengths alone differ by more than `limit`. Two long values of a megabyte are
// compared as fast as two short ones.
std::size_t editDistance(const std::string& a, const std::string& b, std::size_t limit);

}  // namespace tovrin::text
