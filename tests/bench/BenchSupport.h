#pragma once

#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace tovrin {

// The program logs to std::cout, which Google Benchmark prints its results on.
// While one of these lives, the log goes to /dev/null instead: written and
// flushed line by line as it would be, but out of the way.
class LogToDevNull {
 public:
  LogToDevNull() : devNull_("/dev/null"), saved_(std::cout.rdbuf(devNull_.rdbuf())) {}
  ~LogToDevNull() { std::cout.rdbuf(saved_); }
  LogToDevNull(const LogToDevNull&) = delete;
  LogToDevNull& operator=(const LogToDevNull&) = delete;

 private:
  std::ofstream devNull_;
  std::streambuf* saved_;
};

// While one of these lives the log is off altogether: the stream has no buffer
// and writes nothing.
class LogOff {
 public:
  LogOff() : saved_(std::cout.rdbuf(nullptr)) {}
  ~LogOff() { std::cout.rdbuf(saved_); }  // also clears the failure state
  LogOff(const LogOff&) = delete;
  LogOff& operator=(const LogOff&) = delete;

 private:
  std::streambuf* saved_;
};

// Reads and throws away everything arriving on `fd` until the peer closes it, on
// a thread of its own: a camera that keeps up with what it is sent.
class Drain {
 public:
  explicit Drain(int fd);
  ~Drain();  // waits for the peer to close: shut the other end down first
  Drain(const Drain&) = delete;
  Drain& operator=(const Drain&) = delete;

 private:
  std::thread thread_;
};

}  // namespace tovrin
