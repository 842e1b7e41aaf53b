#include "tools/sim/SignalPipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace tovrin::sim {

namespace {

int gWriteFd = -1;

const int kWatchedSignals[] = {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGWINCH};

void onSignal(int signalNumber) {
  // write() may change errno, which the interrupted code may be about to read.
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  if (gWriteFd >= 0) (void)!write(gWriteFd, &byte, 1);
  errno = savedErrno;
}

}  // namespace

SignalPipe::~SignalPipe() {
  for (int signalNumber : kWatchedSignals) signal(signalNumber, SIG_DFL);
  gWriteFd = -1;
  if (readFd_ >= 0) close(readFd_);
  if (writeFd_ >= 0) close(writeFd_);
}

bool SignalPipe::install(std::string& problem) {
  int fds[2];
  // Non-blocking at both ends: take() ends at an empty pipe instead of waiting, and a full one
  // cannot hang the handler.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    problem = std::string("cannot set up signal handling: ") + std::strerror(errno);
    return false;
  }
  readFd_ = fds[0];
  writeFd_ = fds[1];
  gWriteFd = writeFd_;

  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signalNumber : kWatchedSignals) sigaction(signalNumber, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return true;
}

std::vector<int> SignalPipe::take() {
  std::vector<int> signals;
  unsigned char buffer[64];
  ssize_t count;
  while ((count = read(readFd_, buffer, sizeof buffer)) > 0) {
    for (ssize_t i = 0; i < count; ++i) signals.push_back(buffer[i]);
  }
  return signals;
}

}  // namespace tovrin::sim
