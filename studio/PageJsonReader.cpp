// JsonCpp's reader as the page builds it: its own json_reader.cpp, with the one
// stream it reads a real number through replaced by a parse that does what the
// program's C++ library does. The page's library (libc++) fails that stream on a
// number too small for a double ("1e-400", "1e-310"), so the page refused a file
// the program loads; the program's (libstdc++) gives the nearest double, zero or
// a subnormal one, and fails only on text that is not all a number or on a
// number too large. json_reader.cpp uses the stream for nothing else.

#include <json/config.h>  // declares the real IStringStream before the name is taken

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Json {

// What json_reader.cpp asks of the stream: made from a number token's text,
// `is >> value` once, and a test of the outcome.
class PageNumberStream {
 public:
  explicit PageNumberStream(const String& text) : text_(text) {}

  PageNumberStream& operator>>(double& value) {
    const char* const start = text_.c_str();
    char* end = nullptr;
    value = std::strtod(start, &end);
    if (end == start || *end != '\0') {
      value = 0;
      failed_ = true;
    } else if (std::isinf(value)) {
      // As libstdc++ ends an overflow: the largest double, and failure.
      value =
          value > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
      failed_ = true;
    }
    return *this;
  }

  bool operator!() const { return failed_; }
  explicit operator bool() const { return !failed_; }

 private:
  String text_;
  bool failed_ = false;
};

}  // namespace Json

#define IStringStream PageNumberStream
#include "json_reader.cpp"
#undef IStringStream
