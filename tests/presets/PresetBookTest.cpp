// The preset book on its own: which slot each mode name uses, and which indices
// a mode's list lets it choose.

#include <gtest/gtest.h>

#include <string>

#include "presets/PresetBook.h"
#include "tests/support/DrivenController.h"

namespace tovrin {

namespace {

// Lists of two, three, one and no entries, and one that is an object. The presets can be empty
// because only their number matters to these tests.
const char* const kBook = R"({
  "capture": { "modes": [ {}, {} ] },
  "record":  { "modes": [ {}, {}, {} ] },
  "night":   { "modes": [ {} ] },
  "empty":   { "modes": [] },
  "odd":     { "modes": {} }
})";

// One call of choosePreset() on a fresh book, with the state expected after it.
struct ChoiceCase {
  const char* what;
  const char* mode;
  int index;
  bool chosen;
  // -1 is turned into 0 even when the list is empty and nothing gets chosen; other refused values
  // come back as they were.
  int indexAfter;  // `index` as choosePreset leaves it
  unsigned count;
  int captureAfter;  // both slots start at -1
  int recordAfter;
};

// clang-format off
const ChoiceCase kChoices[] = {
    {"capture keeps a slot of its own",      "capture", 1, true,  1, 2, 1, -1},
    {"record's slot",                        "record",  2, true,  2, 3, -1, 2},
    {"-1 chooses the first",                 "record",  -1, true, 0, 3, -1, 0},
    {"past the list changes nothing",        "capture", 2, false, 2, 2, -1, -1},
    {"below -1 changes nothing",             "record",  -2, false, -2, 3, -1, -1},
    {"another mode name uses record's slot", "night",   0, true,  0, 1, -1, 0},
    {"a mode with an empty list has none",   "empty",   -1, false, 0, 0, -1, -1},
    {"a list that is no array has none",     "odd",     0, false, 0, 0, -1, -1},
    {"a mode missing from the file has none", "absent", 0, false, 0, 0, -1, -1},
};
// clang-format on

TEST(PresetBook, ChoosingAPresetFillsTheSlotOfTheCamerasMode) {
  for (const ChoiceCase& choice : kChoices) {
    SCOPED_TRACE(choice.what);
    PresetBook book;
    book.testOnlyUseConfig(configFrom(kBook));
    book.setMode(choice.mode);
    EXPECT_EQ(book.presetCount(), choice.count);
    int index = choice.index;
    EXPECT_EQ(book.choosePreset(index), choice.chosen);
    EXPECT_EQ(index, choice.indexAfter);
    EXPECT_EQ(book.chosenIndex("capture"), choice.captureAfter);
    EXPECT_EQ(book.chosenIndex("record"), choice.recordAfter);
    EXPECT_EQ(book.currentPresetIndex(),
              std::string(choice.mode) == "capture" ? choice.captureAfter : choice.recordAfter);
  }
}

TEST(PresetBook, ForgettingTheModeLeavesTheChoicesAsTheyWere) {
  PresetBook book;
  book.testOnlyUseConfig(configFrom(kBook));
  book.setMode("capture");
  int index = 1;
  ASSERT_TRUE(book.choosePreset(index));
  book.forgetMode();
  EXPECT_EQ(book.mode(), "");
  EXPECT_EQ(book.chosenIndex("capture"), 1);
  EXPECT_EQ(book.presetCount(), 0u) << "the empty mode name has no section here";
}

}  // namespace

}  // namespace tovrin
