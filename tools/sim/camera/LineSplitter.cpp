#include "tools/sim/camera/LineSplitter.h"

namespace tovrin::sim {

LineSplitter::LineSplitter(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {}

void LineSplitter::feed(const char* data, std::size_t size, std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
      lines.push_back(partial_);
      partial_.clear();
      continue;
    }
    partial_ += data[i];
    if (partial_.size() >= maxLineBytes_) {
      lines.push_back(partial_);
      partial_.clear();
    }
  }
}

void LineSplitter::finish(std::vector<std::string>& lines) {
  if (!partial_.empty()) lines.push_back(partial_);
  partial_.clear();
}

}  // namespace tovrin::sim
