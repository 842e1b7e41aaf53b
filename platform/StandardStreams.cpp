#include "platform/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace tovrin {

void keepStandardDescriptorsOpen() {
  // Started with standard output closed, the program would get descriptor 1 for
  // its socket and write its log to the camera. /dev/null holds the place.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int placeholder = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (placeholder >= 0 && placeholder != fd) {
      dup2(placeholder, fd);
      close(placeholder);
    }
  }
}

void retryLogAfterFailedWrite() {
  // A failed write (a full card, a vanished reader, a stop signal cutting a
  // write to a pipe short) leaves the stream failed, and a failed stream writes
  // nothing more. The line that failed is lost, or part of it: a line break ends
  // that part, so the next line starts on a line of its own. If that fails too,
  // it is dropped like the line.
  if (std::cout.good()) return;
  std::cout.clear();
  std::clearerr(stdout);
  std::cout << std::endl;
  std::cout.clear();
  std::clearerr(stdout);
}

}  // namespace tovrin
