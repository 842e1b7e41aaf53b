#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/sim/camera/Script.h"

namespace tovrin::sim {

// Reads a script file, or standard input for "-"; false with the reason in
// `problem` when it cannot be read or is not a regular file (a folder, a device
// such as /dev/zero, a FIFO) of at most 16 MiB.
bool readScriptSource(const std::string& path, std::string& text, std::string& problem);

// The script to play: the file at `path` ("-" for standard input), else the
// built-in one, or none in live mode. False, after saying why on standard error,
// for a script that cannot be read or has bad lines; its warnings are said too.
bool loadScript(const std::optional<std::string>& path, bool live,
                std::vector<ScriptCommand>& commands);

}  // namespace tovrin::sim
