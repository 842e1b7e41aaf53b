#pragma once

#include <string>

namespace tovrin {

// What the code under test writes to a descriptor (the log: standard output)
// while the object lives, into an in-memory file of its own. Not a pipe: a log
// line of megabytes would fill it and block the writer, where a timer signal of
// the test could cut the write short and lose log text the program did write.
class LogCapture {
 public:
  // Flushes stdio, then points `fd` at the capture.
  explicit LogCapture(int fd = 1);
  // Stops capturing if text() was not called.
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Flushes stdio into the capture, gives `fd` back and returns all it was sent.
  std::string text();
  // The same without flushing first: only what had left the process by now.
  // What stdio still holds goes to the real descriptor afterwards.
  std::string textWithoutFlush();

 private:
  std::string stop(bool flush);

  int fd_;
  int saved_ = -1;
  int capture_ = -1;
  std::string written_;
};

}  // namespace tovrin
