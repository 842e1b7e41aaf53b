#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tovrin {

// Varied tovrin.json files for comparing the checker with the program: wrong
// kinds at every level, unknown LED ids, members given twice, comments in every
// place white space may stand, content after the top-level value, and text
// beyond ASCII. Each file comes with a map of its parts, so that what the
// program did and what the checker said can both be tied to one part.

// One part of the file the program may use or skip, with its byte range.
struct ConfigPart {
  enum class Kind { Mode, Preset, Leds, LedEntry, Messages, Message };
  Kind kind;
  std::string mode;
  int preset = -1;  // Preset and below
  int index = -1;   // LedEntry, Message: the position in its array
  std::size_t start = 0;
  std::size_t end = 0;
  // Filled by the generator where the program's use of the part shows:
  bool isObject = true;    // Preset, LedEntry, Message
  bool isArray = true;     // Leds, Messages; Mode: its "modes" is an array
  std::string ledId;       // LedEntry: the known LED it names, "" for none
  std::string probe;       // Message: a text only this message carries
  std::string loggedName;  // Preset: what "Switching MODE to: " shows
};

struct GeneratedConfig {
  std::uint32_t seed = 0;
  std::string text;
  std::vector<ConfigPart> parts;
  // The program's preset count for "capture" and "record": the script steps
  // through that many.
  int captureCount = 0;
  int recordCount = 0;
  // Where the names of members the reader drops for a later one stand.
  std::vector<std::size_t> droppedNames;
  // The first byte after the top-level value that is not white space, or -1.
  long ignoredFrom = -1;
  // A lone "/" inside the value: the reader refuses the file.
  bool broken = false;
  // The top level is not an object: nothing in it is a mode.
  bool notAnObject = false;
};

GeneratedConfig generateConfig(std::uint32_t seed);

}  // namespace tovrin
