#pragma once

#include <string>

// Reads a script file, or standard input for "-"; false with the reason in
// `problem` when it cannot be read or is not a regular file (a folder, a device
// such as /dev/zero, a FIFO) of at most 16 MiB.
bool readScriptSource(const std::string& path, std::string& text, std::string& problem);
