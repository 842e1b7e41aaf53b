#pragma once

#include <cstddef>
#include <string>

#include "link/FrameScanner.h"
#include "link/MessageQueue.h"

// Cuts every complete message off the head of `buffer` into `queue`, in order, and
// drops what can never become one (logging how much). True when at least one
// message was queued.
bool frameMessages(std::string& buffer, FrameScanner& scanner, MessageQueue& queue);
