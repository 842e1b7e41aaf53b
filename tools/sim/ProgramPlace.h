#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/sim/Options.h"
#include "tools/sim/PrivateFolder.h"

namespace tovrin::sim {

// Where the program the simulator starts runs, and where its pin records go:
// with --config, PROGRAM (the bundled preview build when none is named) and the
// preset file copied side by side into `folder`, since the program reads
// tovrin.json from beside its own file; without --gpio, the GPIO file in
// `folder`. `run` and `gpioPath` start as the options have them and end as the
// session uses them. False, with the reason in `problem`, when that cannot be.
bool placeProgram(const Options& options, PrivateFolder& folder, std::vector<std::string>& run,
                  std::optional<std::string>& gpioPath, std::string& problem);

}  // namespace tovrin::sim
