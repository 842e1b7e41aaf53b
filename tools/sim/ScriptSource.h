#pragma once

#include <string>

// Reads a script file, or standard input for "-"; false with the reason in
// `problem` when it cannot be read.
bool readScriptSource(const std::string& path, std::string& text, std::string& problem);
