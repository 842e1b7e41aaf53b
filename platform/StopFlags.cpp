#include "platform/StopFlags.h"

namespace tovrin {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t reloadRequested = 0;

}  // namespace tovrin
