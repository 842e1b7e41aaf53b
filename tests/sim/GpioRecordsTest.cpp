#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sim/camera/GpioRecords.h"

namespace tovrin::sim {
namespace {

std::string record(int pin, int level) {
  const char bytes[6] = {'c', static_cast<char>(pin), 0x01,
                         'w', static_cast<char>(pin), static_cast<char>(level)};
  // The explicit size keeps zero bytes: a level of 0 would otherwise end the string early.
  return std::string(bytes, sizeof bytes);
}

std::vector<std::string> described(GpioDecoder& decoder, const std::vector<std::string>& reads) {
  std::vector<PinWrite> writes;
  for (const std::string& read : reads) decoder.feed(read.data(), read.size(), writes);
  std::vector<std::string> texts;
  for (const PinWrite& write : writes) texts.push_back(describePinWrite(write));
  return texts;
}

TEST(GpioRecords, EachLedLightsAtItsOwnLevel) {
  GpioDecoder decoder;
  // Pins 6 and 54 are on at level 1, but 12 and 114 are on at level 0.
  EXPECT_EQ(
      described(decoder, {record(6, 1) + record(6, 0) + record(54, 1) + record(54, 0) +
                          record(12, 0) + record(12, 1) + record(114, 0) + record(114, 1)}),
      (std::vector<std::string>{"bluepower on", "bluepower off", "redpower on", "redpower off",
                                "shutter on", "shutter off", "wifi on", "wifi off"}));
}

TEST(GpioRecords, PinsBeyondSevenBitsAndUnknownPinsDecode) {
  GpioDecoder decoder;
  // 114 and 200 have the high bit set: they must not come out negative.
  EXPECT_EQ(described(decoder, {record(200, 1) + record(7, 0) + record(114, 0)}),
            (std::vector<std::string>{"pin200 level 1", "pin7 level 0", "wifi on"}));
}

TEST(GpioRecords, RecordSplitAcrossReadsWaitsForItsRest) {
  GpioDecoder decoder;
  const std::string bytes = record(54, 1) + record(12, 0);
  EXPECT_TRUE(described(decoder, {bytes.substr(0, 4)}).empty());
  // The five bytes finish the first record with two and leave three of the second pending.
  EXPECT_EQ(described(decoder, {bytes.substr(4, 5), bytes.substr(9)}),
            (std::vector<std::string>{"redpower on", "shutter on"}));
}

TEST(GpioRecords, StrayBytesAreSkippedUpToTheNextRecord) {
  GpioDecoder decoder;
  // A 'c' that starts no record, and a record whose two pin bytes disagree.
  const std::string mismatched = std::string("c\x06\x01w\x07\x01", 6);
  EXPECT_EQ(described(decoder, {"xc" + mismatched + record(6, 1)}),
            (std::vector<std::string>{"bluepower on"}));
  // Two stray bytes plus the six mismatched ones make 8.
  EXPECT_EQ(decoder.skippedBytes(), 8u);
}

// The panel keeps each LED's state as the last record for its pin left it, and
// says every write, unknown pins too, in the order they came.
TEST(GpioRecords, TheLedPanelHoldsWhatTheLastWriteOfEachPinLeft) {
  LedPanel panel;
  std::vector<std::string> writes;
  for (int led = 0; led < kLedCount; ++led) EXPECT_EQ(panel.state(led), -1) << led;
  const std::string bytes = record(6, 1) + record(114, 1) + record(7, 1) + "x" + record(12, 1) +
                            record(12, 0) + record(6, 0);
  panel.feed(bytes.data(), 10, writes);  // a record cut across two reads
  panel.feed(bytes.data() + 10, bytes.size() - 10, writes);
  EXPECT_EQ(writes, (std::vector<std::string>{"bluepower on", "wifi off", "pin7 level 1",
                                              "shutter off", "shutter on", "bluepower off"}));
  EXPECT_EQ(panel.state(0), 0);   // bluepower: written twice, dark last
  EXPECT_EQ(panel.state(1), -1);  // redpower: never written
  EXPECT_EQ(panel.state(2), 1);   // shutter: lit at low
  EXPECT_EQ(panel.state(3), 0);   // wifi: dark at high
  EXPECT_EQ(panel.skippedBytes(), 1u);
}

}  // namespace
}  // namespace tovrin::sim
