#include <cstdio>

#include "TovrinVersion.h"
#include "app/CommandLine.h"
#include "app/InstanceLock.h"
#include "app/ModeController.h"
#include "app/Signals.h"
#include "app/StandardStreams.h"

namespace {

// So that `strings tovrin` tells which version is on a card, without running it.
// The empty asm statement keeps the text through --gc-sections.
const char kIdentification[] = "tovrin " TOVRIN_VERSION_TEXT;

}  // namespace

int main(int argc, char** argv) {
  asm volatile("" : : "r"(kIdentification));
  keepStandardDescriptorsOpen();
  const CommandLineOutcome commandLine = readCommandLine(argc, argv);
  if (!commandLine.run) return commandLine.status;
  const InstanceLock lock;
  if (!lock.held()) {
    std::fputs("tovrin: another tovrin is already running; this one exits unconnected\n", stderr);
    return kExitAlreadyRunning;
  }
  installSignalHandlers();
  {
    ModeController controller;
    controller.run();
  }
  return 0;
}
