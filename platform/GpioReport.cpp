#include "platform/GpioReport.h"

#include <cstring>
#include <iostream>

namespace tovrin {

void GpioReport::failed(const char* path, const char* step, int error) {
  // Of three failures in a row only the first is logged; a success rearms this.
  if (failing_) return;
  failing_ = true;
  log_ << "GPIO file " << path << " cannot be " << step << " (" << std::strerror(error)
       << "): no LED is set until it can" << std::endl;
}

void GpioReport::worked(const char* path) {
  if (!failing_) return;
  failing_ = false;
  log_ << "GPIO file " << path << " written again: the LEDs are set" << std::endl;
}

GpioReport& gpioReport() {
  // Built on the first call and kept, so the flag lasts between writes.
  static GpioReport report(std::cout);
  return report;
}

}  // namespace tovrin
