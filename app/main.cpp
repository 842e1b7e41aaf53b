#include <malloc.h>

#include <cstdio>

#include "TovrinVersion.h"
#include "app/HelpAndVersion.h"
#include "app/ModeController.h"
#include "platform/InstanceLock.h"
#include "platform/LogOutput.h"
#include "platform/Signals.h"
#include "platform/StandardStreams.h"

namespace {

// So that `strings tovrin` tells which version is on a card, without running it.
// The empty asm statement keeps the text through --gc-sections.
const char kIdentification[] = "tovrin " TOVRIN_VERSION_TEXT;

// A long message must not stay resident once it is handled. glibc maps a block
// of 128 KiB or more on its own, but each time such a block is freed it raises
// that threshold to the block's size (up to 32 MiB on a 64-bit camera, 512 KiB
// on a 32-bit one) and its trim threshold to twice that: after the first long
// message the next ones come from the heap, which keeps them, up to 4 MB after a
// 1 MiB message. Fixed, every such block goes back to the system when it is
// freed, at one mapping call more per long message, and nothing in the loop.
void giveLargeBlocksBack() {
#ifdef M_MMAP_THRESHOLD
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  asm volatile("" : : "r"(kIdentification));
  giveLargeBlocksBack();
  tovrin::keepStandardDescriptorsOpen();
  const tovrin::CommandLineOutcome commandLine = tovrin::readCommandLine(argc, argv);
  if (!commandLine.run) return commandLine.status;
  const tovrin::InstanceLock lock;
  if (!lock.held()) {
    std::fprintf(stderr, "%s\n", lock.refusal().c_str());
    return tovrin::kExitAlreadyRunning;
  }
  tovrin::installSignalHandlers();
  tovrin::writeLogThroughSignalWaits();
  {
    tovrin::ModeController controller;
    controller.run();
  }
  return 0;
}
