/*
 * Holds the single definition of both flags, which start out clear.
 */
#include "platform/StopFlags.h"

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t reloadRequested = 0;
