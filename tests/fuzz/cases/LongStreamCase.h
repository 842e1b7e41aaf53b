#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovrin {

// The case of the long camera-stream inputs, kept as regressions (see
// tests/fuzz/regressions/camera_stream_long) and replayed in every build: too
// slow for fuzzing, as an input may reach the buffer's limit many times.
//
// Feeds `data` to a controller as the camera's stream would arrive: cut into
// reads at points the input itself chooses, each appended to the receive buffer
// and framed as one receive pass does, every framed message handled. Then checks
// that the stream still recovers: a well-formed mode switch sent after it is
// framed and handled. Returns "" when all held, else what broke.
//
// Input layout, repeated to the end: a header byte h, then
//   h != 0xff: a read of (h & 0x3f) + 1 bytes; h & 0x40 lets 250 ms pass first,
//              so that clicks can open and close;
//   h == 0xff: a count byte r, a length byte l and a pattern of (l & 0x3f) + 1
//              bytes, fed as (r + 1) full 4096-byte reads of the pattern
//              repeated, which reaches the buffer's 1 MiB limit from a small
//              input. Rare in random bytes, as each costs up to 1 MiB of framing.
std::string runLongStreamCase(const uint8_t* data, std::size_t size);

}  // namespace tovrin
