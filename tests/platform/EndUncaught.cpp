// Ends the way its argument says, through the camera builds' terminate handler:
// "exception" (a std::exception escapes), "other" (an int escapes), "plain"
// (std::terminate with no exception). Linked statically, as the camera's
// programs are: in a dynamic program libstdc++'s shared library keeps its own
// handler.
#include <cstring>
#include <exception>
#include <stdexcept>

int main(int argc, char** argv) {
  const char* how = argc > 1 ? argv[1] : "plain";
  if (std::strcmp(how, "exception") == 0) throw std::runtime_error("no room on the card");
  if (std::strcmp(how, "other") == 0) throw 42;
  std::terminate();
}
