#pragma once

#include <cstddef>

namespace tovrin {

// The program's way to the camera's command service, and the wait of each pass
// of its loop. The program links the TCP ones (platform/SocketLink.cpp, the wait
// in platform/WaitUntilDue.cpp or, for the benchmark, FixedPaceWait.cpp); the
// studio page links ones that talk to the camera the page plays.

// A connected link, or -1 with errno saying why; `created` is false when not
// even a socket was made, and then no connection was tried.
int openCameraLink(bool& created);
// Ends the link for good.
void closeCameraLink(int link);

enum class LinkWait { Readable, Writable, Nothing, Interrupted, Failed };
// Waits at most `timeoutMs` (a negative one: with no limit) for bytes from the
// camera (Readable, also when it closed the link) or, with `toSend`, for room to
// send more (Writable).
// Interrupted: a stop or reload signal came, during the wait or just before it.
LinkWait waitForCameraBytes(int link, int timeoutMs, bool toSend);
// Up to `size` bytes the camera sent; 0 or less when it closed the link or the
// link failed.
long receiveCameraBytes(int link, char* into, std::size_t size);
// As many of the `size` bytes at `bytes` as the link takes now, without waiting
// for the camera to read: how many it took (0: none fit now), or -1 when the link
// failed.
long sendCameraBytes(int link, const char* bytes, std::size_t size);
// The pause after each of a preset's commands, before the next goes out: 100 µs
// on a real link; none on the page, whose clock moves only between passes.
void pauseAfterPresetCommand();

}  // namespace tovrin
