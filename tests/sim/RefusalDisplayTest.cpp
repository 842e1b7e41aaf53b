// A request the camera refused is seen wherever the session is shown: beside the
// message in the live view and in a row of its own in the picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tools/sim/LiveView.h"
#include "tools/sim/camera/TimelineSvg.h"

namespace tovrin::sim {
namespace {

const char* const kRefusedRequest =
    R"({   "msg_id" : 2,   "param" : "1920x1080 30P",   "token" : 1,   "type" : "video_resolution"})";
const char* const kTakenRequest =
    R"({   "msg_id" : 2,   "param" : "on",   "token" : 1,   "type" : "osd_enable"})";

// The events of a session in which the camera took one message and refused one.
std::vector<SimEvent> sessionEvents() {
  return {
      {0, EventKind::Connected, ""},
      {10, EventKind::Recv, kTakenRequest},
      {10, EventKind::Send, R"({"msg_id":2,"rval":0,"type":"osd_enable"})"},
      {20, EventKind::Recv, kRefusedRequest},
      {20, EventKind::Send, R"({"msg_id":2,"rval":-13})"},
      {20, EventKind::Refused,
       std::string("-13, not a value this camera offers: ") + kRefusedRequest},
      {500, EventKind::Closed, ""},
  };
}

// What the live view writes to its terminal (here a pipe: 80 x 24).
std::string liveFrame(const std::vector<SimEvent>& events) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  SessionStatus status;
  LiveView view(fds[1], LiveLook::Colour);
  view.watch(&status);
  for (const SimEvent& event : events) view.onEvent(event);
  view.redraw();
  close(fds[1]);
  std::string frame;
  char buffer[4096];
  ssize_t count;
  while ((count = read(fds[0], buffer, sizeof buffer)) > 0) frame.append(buffer, count);
  close(fds[0]);
  return frame;
}

TEST(RefusalDisplay, TheLiveViewShowsTheRefusalBesideItsMessage) {
  const std::string frame = liveFrame(sessionEvents());
  // The refusal comes first, so the 80 columns cut the message, not it.
  EXPECT_NE(frame.find(R"(   refused: -13, not a value this camera offers  {"msg_id":2,"param":)"
                       R"("1920x1080)"),
            std::string::npos)
      << frame;
  EXPECT_NE(frame.find(R"(   {"msg_id":2,"param":"on","token":1,"type":"osd_enable"})"),
            std::string::npos)
      << frame;
  EXPECT_EQ(frame.find("refused: -13", frame.find("refused: -13") + 1), std::string::npos)
      << "one refusal, shown once: " << frame;
}

TEST(RefusalDisplay, ThePictureHasARefusedRowOnlyWhenSomethingWasRefused) {
  const std::string picture = timelineSvg(timelineMarks(sessionEvents()), "session");
  EXPECT_NE(picture.find(">refused</text>"), std::string::npos) << picture;
  EXPECT_NE(picture.find(">video_resolution: -13, not a value this camera offers</text>"),
            std::string::npos)
      << picture;

  std::vector<SimEvent> accepted = sessionEvents();
  accepted.erase(accepted.begin() + 3, accepted.begin() + 6);
  EXPECT_EQ(timelineSvg(timelineMarks(accepted), "session").find(">refused</text>"),
            std::string::npos);
}

}  // namespace
}  // namespace tovrin::sim
