#pragma once

#include <string>

namespace tovrin::sim {

// Tells the program's log lines worth a person's reading from the bulk: the
// configuration it prints at start and on reload, and its echoes of every
// message (the timeline already has them as recv and send). Lines come in one
// at a time, in the order the program printed them.
class ProgramLogFilter {
 public:
  // Whether `line` is shown; false inside a multi-line JSON dump (from a line
  // "{" or "[", or "handleMessage: {", to the line that closes it at the left
  // edge), for "SENDING MESSAGE: " lines and for empty ones.
  bool shows(const std::string& line);

 private:
  char closing_ = 0;  // the bracket that ends the dump being left out, or 0
};

}  // namespace tovrin::sim
