#pragma once

#include <cstdint>
#include <string>

namespace tovrin::studio {

// What the program's platform on the page shares with the camera the page plays:
// the clock, the bytes on the camera link both ways and the GPIO file's records.
// The page advances the clock; the program's platform (PageClock.cpp,
// PageGpio.cpp, PageLink.cpp) only reads and fills these.
struct PageWorld {
  uint32_t nowMs = 0;
  // The camera's service takes a connection; false once the session has ended.
  bool cameraListening = true;
  bool linkOpen = false;
  // The camera closed its end: the program reads what is left, then the end.
  bool cameraClosed = false;
  std::string toProgram;
  std::string toCamera;
  std::string gpioRecords;
};

PageWorld& pageWorld();

}  // namespace tovrin::studio
