// The double-click rule on its own: which switch times make a double click, and
// when a lone switch becomes a single click.

#include <gtest/gtest.h>

#include <cstdint>

#include "presets/ClickWindow.h"

namespace tovrin {

namespace {

struct SwitchPair {
  const char* what;
  uint32_t firstMs;
  uint32_t secondMs;
  bool doubleClick;
};

// clang-format off
const SwitchPair kPairs[] = {
    {"300 ms apart",                          1000, 1300, true},
    {"499 ms apart",                          1000, 1499, true},
    {"500 ms apart opens a window of its own", 1000, 1500, false},
    {"at the same millisecond",               1000, 1000, true},
    {"across the clock's wrap within 500 ms", 4294967100u, 299, true},
    {"across the wrap 500 ms apart",          4294967000u, 204, false},
    {"a first switch at 0 opens no window",   0, 100, false},
};
// clang-format on

TEST(ClickWindow, TheSecondSwitchIsADoubleClickOnlyWithin500Ms) {
  for (const SwitchPair& pair : kPairs) {
    SCOPED_TRACE(pair.what);
    ClickWindow window;
    EXPECT_FALSE(window.switchAt(pair.firstMs)) << "a first switch never ends a double click";
    EXPECT_EQ(window.switchAt(pair.secondMs), pair.doubleClick);
    // A double click closes the window; otherwise the second switch opened one.
    EXPECT_EQ(window.testOnlyOpenedAtMs(), pair.doubleClick ? 0u : pair.secondMs);
  }
}

struct SingleClickCheck {
  const char* what;
  uint32_t switchMs;
  uint32_t checkMs;
  bool due;
};

// clang-format off
const SingleClickCheck kChecks[] = {
    {"499 ms after the switch",           1000, 1499, false},
    {"500 ms after the switch",           1000, 1500, true},
    {"long after the switch",             1000, 90000, true},
    {"500 ms after, across the wrap",     4294967000u, 204, true},
    {"499 ms after, across the wrap",     4294967000u, 203, false},
    {"after a switch at 0, which opened none", 0, 600, false},
};
// clang-format on

TEST(ClickWindow, ALoneSwitchIsASingleClick500MsLaterOnce) {
  for (const SingleClickCheck& check : kChecks) {
    SCOPED_TRACE(check.what);
    ClickWindow window;
    window.switchAt(check.switchMs);
    EXPECT_EQ(window.singleClickDueAt(check.checkMs), check.due);
    if (check.due) {
      EXPECT_EQ(window.testOnlyOpenedAtMs(), 0u);
      EXPECT_FALSE(window.singleClickDueAt(check.checkMs + 1000)) << "a click is due only once";
    }
  }
}

TEST(ClickWindow, NoSingleClickFollowsADoubleClick) {
  ClickWindow window;
  window.switchAt(1000);
  ASSERT_TRUE(window.switchAt(1200));
  EXPECT_FALSE(window.singleClickDueAt(1700));
  EXPECT_FALSE(window.singleClickDueAt(5000));
  // The next switch starts afresh: it opens a window instead of ending one.
  EXPECT_FALSE(window.switchAt(1300));
  EXPECT_TRUE(window.singleClickDueAt(1800));
}

}  // namespace

}  // namespace tovrin
