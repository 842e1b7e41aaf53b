#pragma once

#include <string>

namespace tovrin {

// The program logs every message; libFuzzer reports on stderr, so standard
// output is silenced.
void silenceStdout();

// Aborts, so that libFuzzer keeps the input, when a case reports a problem.
void abortOnProblem(const std::string& problem);

}  // namespace tovrin
