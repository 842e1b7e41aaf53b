#pragma once

#include <ostream>

namespace tovrin {

// Says in the log when the LEDs stop being set and when they are set again: a
// missing GPIO control file (another camera model keeps its pins elsewhere) or
// one the kernel refuses would otherwise leave a camera that looks as if it
// works. One line when writes start failing, with the first failure's reason,
// and one when a write succeeds again; the failures between stay silent, since
// an LED pattern writes many times a second.
class GpioReport {
 public:
  // `log` must outlive the report.
  explicit GpioReport(std::ostream& log) : log_(log) {}

  // A pin write to `path` failed at `step` ("opened", "written") with `error`
  // (an errno value).
  void failed(const char* path, const char* step, int error);
  // A pin write to `path` reached the kernel.
  void worked(const char* path);

 private:
  std::ostream& log_;
  bool failing_ = false;
};

// The program's report, on its log (standard output), which writeGpioFile uses.
GpioReport& gpioReport();

}  // namespace tovrin
