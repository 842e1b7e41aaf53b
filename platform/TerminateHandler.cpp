// What ends a camera build when an exception escapes everything: a line naming
// it, then abort, as libstdc++'s default handler does, but without demangling
// the exception's type. That handler pulls the whole demangler into a static
// program, some 37 KB of the card's room, for a line nothing should ever print.
//
// Linked only into the camera's static programs: defining the runtime's handler
// variable here keeps the linker from taking libstdc++'s definition, and with
// it the demangler.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace tovrin {

namespace {

void writeError(const char* text) {
  // Best effort on the way out: there is nothing to do if standard error is gone.
  if (write(STDERR_FILENO, text, std::strlen(text)) < 0) return;
}

[[noreturn]] void terminateWithoutDemangling() {
  // A second terminate from inside the first (what() throwing) only aborts.
  static bool terminating = false;
  if (!terminating) {
    terminating = true;
    writeError("terminate called");
    if (const std::exception_ptr escaped = std::current_exception()) {
      try {
        std::rethrow_exception(escaped);
      } catch (const std::exception& error) {
        writeError(" after an exception: ");
        writeError(error.what());
      } catch (...) {
        writeError(" after an exception that is no std::exception");
      }
    }
    writeError("\n");
  }
  std::abort();
}

}  // namespace

}  // namespace tovrin

namespace __cxxabiv1 {
std::terminate_handler __terminate_handler = tovrin::terminateWithoutDemangling;
}  // namespace __cxxabiv1
