#pragma once

#include <string>

namespace tovrin::sim {

// The FIFO the program writes its pin records into. The program opens the file
// with a plain blocking open for writing, which would hang while no reader holds
// the FIFO open; so the read end is opened before the program can start and held
// until the program is gone.
class GpioFifo {
 public:
  GpioFifo() = default;
  ~GpioFifo();
  GpioFifo(const GpioFifo&) = delete;
  GpioFifo& operator=(const GpioFifo&) = delete;

  // Makes `path` a FIFO unless one is already there, and opens it for reading
  // without blocking. False, with the reason in `problem`, when that fails or
  // something other than a FIFO is there.
  bool open(const std::string& path, std::string& problem);

  int readFd() const { return readFd_; }

  // Closes both ends and removes the FIFO if this object made it.
  void close();

 private:
  std::string path_;
  bool created_ = false;
  int readFd_ = -1;
  // Our own write end: with it a reader never sees end-of-file (and poll() never
  // reports a hang-up over and over) between the program's writes.
  int keepAliveFd_ = -1;
};

}  // namespace tovrin::sim
