#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tovrin::sim {

// Cuts the program's output into lines as it arrives in pieces.
class LineSplitter {
 public:
  // A line longer than this is handed out in pieces, so output without line
  // breaks cannot grow without bound.
  explicit LineSplitter(std::size_t maxLineBytes = 16 * 1024);

  // Appends each line that `data` completes, without its "\n" (or "\r\n").
  void feed(const char* data, std::size_t size, std::vector<std::string>& lines);
  // End of output: a last line without a line break.
  void finish(std::vector<std::string>& lines);

 private:
  std::size_t maxLineBytes_;
  std::string partial_;
};

}  // namespace tovrin::sim
