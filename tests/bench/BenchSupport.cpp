#include "tests/bench/BenchSupport.h"

#include <sys/socket.h>

#include <cerrno>
#include <sstream>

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

std::string sampleConfigText() {
  std::ifstream file(TOVRIN_SAMPLE_CONFIG);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}
