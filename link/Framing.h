#pragma once

#include <cstddef>
#include <string>

#include "link/FrameScanner.h"
#include "link/MessageQueue.h"

// Most the receive buffer holds of one message that has not completed.
constexpr std::size_t kMaxReceiveBuffer = 1024 * 1024;

// Cuts every complete message off the head of `buffer` into `queue`, in order, and
// drops what can never become one (logging how much). True when at least one
// message was queued.
bool frameMessages(std::string& buffer, FrameScanner& scanner, MessageQueue& queue);
