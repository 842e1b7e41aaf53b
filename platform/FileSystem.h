#pragma once

#include <string>

namespace tovrin {

// What the loader of tovrin.json asks of the file system besides reading the
// file: where the program's own file is, and whether a file is there at all.

// The folder of the running program's file, through "/proc/self/exe", which
// names the real file, so a program started through a link still finds what
// lies beside the binary itself. It ends in '/'; "" when the file cannot be
// named (the studio page has none, and reads from its working folder).
// platform/ExecutableFolder.cpp; the page's is studio/PageFolder.cpp.
std::string executableFolder();

// True when `path` names a regular file, following links. Every build:
// platform/RegularFile.cpp.
bool isRegularFile(const std::string& path);

}  // namespace tovrin
