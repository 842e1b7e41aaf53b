#pragma once

namespace tovrin {

// What every program's --version prints after its name: the release's version
// and the commit it was built from, "0.4.0 (abc1234)", "0.4.0 (abc1234-dirty)"
// for a tree with uncommitted changes, "0.4.0" alone outside a git clone.
// Written at each build (cmake/WriteVersion.cmake), so only util/Version.cpp
// is compiled again when the commit changes.
extern const char kVersionText[];

}  // namespace tovrin
