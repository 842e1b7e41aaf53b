#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/CameraLink.h"
#include "studio/PageWorld.h"

namespace tovrin {

namespace {

// The one link there is; any descriptor number would do.
constexpr int kPageLink = 3;

}  // namespace

namespace studio {

PageWorld& pageWorld() {
  static PageWorld world;
  return world;
}

}  // namespace studio

int openCameraLink(bool& created) {
  created = true;
  studio::PageWorld& world = studio::pageWorld();
  if (!world.cameraListening) {
    errno = ECONNREFUSED;
    return -1;
  }
  world.linkOpen = true;
  return kPageLink;
}

void closeCameraLink(int) { studio::pageWorld().linkOpen = false; }

// The page runs one pass at a time, so there is nothing to wait for: the bytes
// are there or they are not.
LinkWait waitForCameraBytes(int link, int, bool) {
  const studio::PageWorld& world = studio::pageWorld();
  if (link != kPageLink || !world.linkOpen) return LinkWait::Failed;
  return world.toProgram.empty() && !world.cameraClosed ? LinkWait::Nothing : LinkWait::Readable;
}

long receiveCameraBytes(int, char* into, std::size_t size) {
  studio::PageWorld& world = studio::pageWorld();
  const std::size_t count = std::min(size, world.toProgram.size());
  std::memcpy(into, world.toProgram.data(), count);
  world.toProgram.erase(0, count);
  return static_cast<long>(count);
}

// The page's camera reads everything at once.
long sendCameraBytes(int, const char* bytes, std::size_t size) {
  studio::PageWorld& world = studio::pageWorld();
  if (world.linkOpen && !world.cameraClosed) world.toCamera.append(bytes, size);
  return static_cast<long>(size);
}

void pauseAfterPresetCommand() {}

}  // namespace tovrin
