#include "TovrinVersion.h"
#include "app/ModeController.h"
#include "app/Signals.h"
#include "app/StandardStreams.h"

namespace {

// So that `strings tovrin` tells which version is on a card. The program never
// prints it; the empty asm statement only keeps the text through --gc-sections.
const char kIdentification[] = "tovrin " TOVRIN_VERSION_TEXT;

}  // namespace

int main() {
  asm volatile("" : : "r"(kIdentification));
  keepStandardDescriptorsOpen();
  installSignalHandlers();
  {
    ModeController controller;
    controller.run();
  }
  return 0;
}
