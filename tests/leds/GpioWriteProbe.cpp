// Makes one pin write through the GPIO control file named on the command line,
// so that a test can watch the system calls of a real process doing it.
//   gpio_write_probe PATH PIN LEVEL

#include <cstdlib>

#include "platform/Gpio.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  tovrin::writeGpioFile(argv[1], static_cast<uint8_t>(std::atoi(argv[2])),
                        static_cast<uint8_t>(std::atoi(argv[3])));
  return 0;
}
