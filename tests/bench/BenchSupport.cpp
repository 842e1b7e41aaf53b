#include "tests/bench/BenchSupport.h"

#include <sys/socket.h>

#include <cerrno>

namespace tovrin {

Drain::Drain(int fd)
    : thread_([fd] {
        char chunk[65536];
        for (;;) {
          const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return;
        }
      }) {}

Drain::~Drain() { thread_.join(); }

}  // namespace tovrin
