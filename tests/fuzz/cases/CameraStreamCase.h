#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovrin {

// Feeds `data` to a controller as the camera's stream would arrive, in reads cut
// where the input's own bytes say, each framed as one receive pass does and every
// framed message handled. Checks that:
//   - the receive buffer stays within its bound after every read;
//   - when the stream is valid messages back to back (objects with nothing but
//     whitespace between them, each within the size limit), framing yields
//     exactly the messages, in order, that JsonCpp's reader gives reading the
//     whole stream at once, however the reads cut it;
//   - a well-formed mode switch sent after the stream is framed and handled.
// Returns "" when all held, else what broke.
//
// Input layout: a control byte c, then the stream. Bits 0-2 of c choose the
// largest read (1, 2, 3, 5, 8, 64, 512 or 4096 bytes); each read's length is
// taken from its first byte, up to that. Bit 3 makes every read come 100 ms after
// the one before instead of 1 ms, so that clicks open and close.
std::string runCameraStreamCase(const uint8_t* data, std::size_t size);

}  // namespace tovrin
