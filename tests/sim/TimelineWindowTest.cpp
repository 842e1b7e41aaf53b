// A stretch of a long session drawn on its own: what the LEDs were doing as it
// begins, nothing from before it, and a scale that counts the session's time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sim/camera/TimelineMarks.h"
#include "tools/sim/camera/TimelineSvg.h"

namespace tovrin::sim {
namespace {

std::vector<SimEvent> longSession() {
  return {
      {0, EventKind::Connected, ""},
      {100, EventKind::Led, "bluepower on"},
      {200, EventKind::Led, "redpower on"},
      {300, EventKind::Led, "redpower off"},
      {400, EventKind::Log, "Switching capture to: early"},
      {500, EventKind::Recv, R"({"msg_id":2,"type":"osd_enable","param":"on"})"},
      {61000, EventKind::Led, "shutter on"},
      {62000, EventKind::Log, "Switching record to: late"},
  };
}

TEST(TimelineWindow, LedStatesCarryIntoTheWindowAndNothingElseDoes) {
  const TimelineMarks marks = timelineMarks(longSession(), 60000, 90000);
  EXPECT_EQ(marks.startMs, 60000);
  EXPECT_EQ(marks.endMs, 90000);
  struct Row {
    const char* name;
    int led;
    std::vector<LedStretch> stretches;
  };
  const Row rows[] = {
      {"lit before, lit throughout", 0, {{60000, 90000, true}}},
      {"last write before was dark", 1, {{60000, 90000, false}}},
      {"first written inside", 2, {{61000, 90000, true}}},
      {"never written", 3, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<LedStretch>& got = marks.leds[row.led];
    ASSERT_EQ(got.size(), row.stretches.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].fromMs, row.stretches[i].fromMs);
      EXPECT_EQ(got[i].toMs, row.stretches[i].toMs);
      EXPECT_EQ(got[i].lit, row.stretches[i].lit);
    }
  }
  ASSERT_EQ(marks.presets.size(), 1u);
  EXPECT_EQ(marks.presets[0].label, "record: late");
  EXPECT_TRUE(marks.messages.empty());
}

TEST(TimelineWindow, AWindowWithNoEventsStillShowsTheLedsAsTheyStand) {
  const TimelineMarks marks = timelineMarks(longSession(), 70000, 100000);
  ASSERT_EQ(marks.leds[2].size(), 1u);
  EXPECT_EQ(marks.leds[2][0].fromMs, 70000);
  EXPECT_EQ(marks.leds[2][0].toMs, 100000);
  EXPECT_TRUE(marks.presets.empty());
}

TEST(TimelineWindow, TheScaleCountsTheSessionsTimeFromTheWindowOn) {
  const std::string picture = timelineSvg(timelineMarks(longSession(), 60500, 90000), "window");
  EXPECT_NE(picture.find(">65 s</text>"), std::string::npos) << picture;
  EXPECT_NE(picture.find(">90 s</text>"), std::string::npos);
  // Nothing before the window's start, where the whole session would begin.
  EXPECT_EQ(picture.find(">0 s</text>"), std::string::npos);
  EXPECT_EQ(picture.find(">60 s</text>"), std::string::npos);
}

TEST(TimelineWindow, TheWholeSessionStartsAtZeroAndEndsAtTheLastEvent) {
  const TimelineMarks marks = timelineMarks(longSession());
  EXPECT_EQ(marks.startMs, 0);
  EXPECT_EQ(marks.endMs, 62000);
  ASSERT_EQ(marks.leds[1].size(), 2u);
  EXPECT_EQ(marks.leds[1][0].fromMs, 200);
  EXPECT_EQ(marks.messages.size(), 1u);
}

TEST(TimelinePicture, AnLedSteppingFasterThanAPixelIsOneBar) {
  // A minute of wifi stepping every 5 ms, then lit for a second. The last
  // stretch of the minute lasts until 61 s: it is drawn as it is.
  std::vector<SimEvent> events;
  for (int ms = 0; ms < 60000; ms += 5) {
    events.push_back({ms, EventKind::Led, ms % 10 == 0 ? "wifi on" : "wifi off"});
  }
  events.push_back({61000, EventKind::Led, "wifi on"});
  events.push_back({62000, EventKind::Led, "wifi off"});
  events.push_back({63000, EventKind::Closed, ""});
  const std::string picture = timelineSvg(timelineMarks(events), "fast");
  std::size_t bars = 0;
  for (std::size_t at = picture.find("class=\"led-fast\""); at != std::string::npos;
       at = picture.find("class=\"led-fast\"", at + 1)) {
    ++bars;
  }
  EXPECT_EQ(bars, 1u);
  EXPECT_NE(picture.find("wifi changing 11999 times, too fast to draw, from 0.000 s to 59.995 s"),
            std::string::npos);
  // The slow stretches after it are drawn as ever.
  EXPECT_NE(picture.find("wifi on from 61.000 s to 62.000 s"), std::string::npos) << picture;
  EXPECT_LT(picture.size(), 20000u);
}

}  // namespace
}  // namespace tovrin::sim
