#include "tests/bench/CameraTraffic.h"

#include <cstdio>
#include <cstdlib>

#include "link/MessageFramer.h"

namespace tovrin {

namespace {

constexpr std::size_t kReadSize = 4096;

// Printf formats taking one sequence number each; the camera's own spacing
// varies, so do these.
const char* const kShapes[] = {
    "{\"rval\":0,\"msg_id\":1,\"type\":\"system_mode\",\"param\":\"record\",\"seq\":%d}",
    "{\"msg_id\":7,\"type\":\"switch_to_rec_mode\",\"param\":\"\",\"seq\":%d}",
    "{ \"rval\": 0, \"msg_id\": 2, \"type\": \"photo_size\", \"param\": \"12M\", \"seq\": %d }",
    "{\"msg_id\":7,\"type\":\"battery_level\",\"param\":\"87\",\"charging\":false,\"seq\":%d}",
    "{\"rval\":0,\"msg_id\":257,\"param\":5,\"type\":\"session_token\",\"seq\":%d}",
    "{\"msg_id\":7,\"type\":\"sd_card_status\",\"param\":\"insert\",\"free_kb\":30512384,"
    "\"seq\":%d}",
    "{ \"msg_id\": 7, \"type\": \"wifi_status\", \"param\": \"ap_on\", \"clients\": 1, "
    "\"rssi\": -41, \"seq\": %d }\n",
    "{\"rval\":0,\"msg_id\":1,\"type\":\"video_resolution\",\"param\":\"1920x1080 30P\","
    "\"seq\":%d}",
};

}  // namespace

std::string notificationBurst(std::vector<std::size_t>& ends) {
  std::string burst;
  ends.clear();
  // At 60 bytes or more each, at most 68 messages fit, so `seq` stays four digits long.
  for (int seq = 1000;; ++seq) {
    char message[160];
    const int length = std::snprintf(message, sizeof message,
                                     kShapes[seq % (sizeof kShapes / sizeof kShapes[0])], seq);
    // Catches a failed or truncated snprintf too, which returns a negative value or the full
    // length.
    if (length < 60 || length > 100) {
      std::fprintf(stderr, "burst message of %d bytes: %s\n", length, message);
      std::abort();
    }
    if (burst.size() + static_cast<std::size_t>(length) > kReadSize) break;
    burst.append(message, static_cast<std::size_t>(length));
    // One past the message's last byte: the first message has 70 bytes, so `ends[0]` is 70 and the
    // next begins there.
    ends.push_back(burst.size());
  }
  return burst;
}

std::string clipListing() {
  const std::string head =
      "{\"rval\":0,\"msg_id\":1282,\"param\":\"/media/DCIM/100MEDIA\",\"listing\":[";
  const std::string tail = "]}";
  std::string listing = head;
  // Clip 1 gets no leading comma, day 2 and duration 31; the remainder keeps days within 1 to 28.
  for (int clip = 1;; ++clip) {
    char entry[200];
    const int length = std::snprintf(
        entry, sizeof entry,
        "%s{\"name\":\"clip_%05d.mp4\",\"size\":%d,\"date\":\"2024-05-%02d %02d:%02d:%02d\","
        "\"duration\":%d,\"thumbnail\":true}",
        clip == 1 ? "" : ",", clip, 104857600 + clip * 7919, 1 + clip % 28, clip % 24, clip % 60,
        (clip * 7) % 60, 30 + clip % 600);
    // Counts the tail in advance, so closing the array cannot push the listing past the limit.
    if (listing.size() + static_cast<std::size_t>(length) + tail.size() > kMaxReceiveBuffer) break;
    listing.append(entry, static_cast<std::size_t>(length));
  }
  return listing + tail;
}

Json::Value presetCommand() {
  Json::Value command(Json::objectValue);
  command["msg_id"] = 2;
  command["type"] = "video_resolution";
  command["param"] = "1920x1080 30P";
  return command;
}

}  // namespace tovrin
