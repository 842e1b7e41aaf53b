#include "tools/sim/camera/StreamFramer.h"

namespace tovrin::sim {

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

StreamFramer::StreamFramer(std::size_t maxFrameBytes) : maxFrameBytes_(maxFrameBytes) {}

void StreamFramer::feed(const char* data, std::size_t size, std::vector<Frame>& frames) {
  for (std::size_t i = 0; i < size; ++i) {
    if (depth_ == 0) {
      feedOutside(data[i], frames);
    } else {
      feedInside(data[i], frames);
    }
  }
  flushGarbage(frames);
}

void StreamFramer::finish(std::vector<Frame>& frames) {
  flushGarbage(frames);
  if (depth_ > 0) emitObject(false, frames);
}

void StreamFramer::feedOutside(char c, std::vector<Frame>& frames) {
  if (c == '{') {
    flushGarbage(frames);
    object_.assign(1, c);
    depth_ = 1;
    inString_ = false;
    escaped_ = false;
    return;
  }
  // Whitespace between objects is allowed; inside a run of garbage it is kept.
  if (isJsonSpace(c) && garbage_.empty()) return;
  garbage_ += c;
  if (garbage_.size() >= maxFrameBytes_) flushGarbage(frames);
}

void StreamFramer::feedInside(char c, std::vector<Frame>& frames) {
  object_ += c;
  if (inString_) {
    if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      inString_ = false;
    }
  } else if (c == '"') {
    inString_ = true;
  } else if (c == '{') {
    ++depth_;
  } else if (c == '}') {
    --depth_;
    if (depth_ == 0) {
      emitObject(true, frames);
      return;
    }
  }
  if (object_.size() >= maxFrameBytes_) emitObject(false, frames);
}

void StreamFramer::flushGarbage(std::vector<Frame>& frames) {
  std::size_t end = garbage_.size();
  while (end > 0 && isJsonSpace(garbage_[end - 1])) --end;
  if (end > 0) frames.push_back(Frame{garbage_.substr(0, end), false});
  garbage_.clear();
}

void StreamFramer::emitObject(bool complete, std::vector<Frame>& frames) {
  frames.push_back(Frame{object_, complete});
  object_.clear();
  depth_ = 0;
  inString_ = false;
  escaped_ = false;
}

}  // namespace tovrin::sim
