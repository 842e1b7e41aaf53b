#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tovrin::sim {

// One piece of the program's byte stream: a balanced {...} object, or a run of
// bytes found outside any object (garbage, shown but never answered).
struct Frame {
  std::string text;  // exactly as it came on the wire
  bool isObject;
};

// Cuts the stream of JSON objects sent back to back into single objects. The
// wire has no length prefix or delimiter, so an object ends where its brace depth
// returns to zero, counting only braces outside strings.
class StreamFramer {
 public:
  // An object that grows past `maxFrameBytes` without closing is given up as
  // garbage, so a stream of "{{{{..." cannot make the simulator grow forever.
  explicit StreamFramer(std::size_t maxFrameBytes = 64 * 1024);

  // Appends to `frames` every frame that `data` completes. Garbage is handed out
  // at the end of each call rather than held back, so it shows up when it came.
  void feed(const char* data, std::size_t size, std::vector<Frame>& frames);

  // End of stream: hands out an unfinished object, as garbage.
  void finish(std::vector<Frame>& frames);

 private:
  void feedOutside(char c, std::vector<Frame>& frames);
  void feedInside(char c, std::vector<Frame>& frames);
  void flushGarbage(std::vector<Frame>& frames);
  void emitObject(bool complete, std::vector<Frame>& frames);

  std::size_t maxFrameBytes_;
  std::string garbage_;
  std::string object_;
  int depth_ = 0;
  bool inString_ = false;
  bool escaped_ = false;
};

}  // namespace tovrin::sim
