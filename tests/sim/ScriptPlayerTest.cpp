// What is due and when: the script player on its own, on a clock the test sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sim/camera/ScriptPlayer.h"

namespace tovrin::sim {
namespace {

using std::chrono::milliseconds;

ScriptCommand wait(int ms) {
  ScriptCommand command;
  command.kind = CommandKind::Wait;
  command.ms = ms;
  return command;
}

ScriptCommand to(CameraMode mode) {
  ScriptCommand command;
  command.kind = CommandKind::Switch;
  command.mode = mode;
  return command;
}

ScriptCommand doubleSwitch(int gapMs) {
  ScriptCommand command;
  command.kind = CommandKind::Double;
  command.ms = gapMs;
  return command;
}

// Everything due at `atMs`, as "capture" or "record" for each switch played,
// the switch moved as its owner would.
std::vector<std::string> playAt(ScriptPlayer& player, int atMs, CameraMode& home) {
  std::vector<std::string> played;
  while (const std::optional<ScriptCommand> command = player.next(milliseconds(atMs), home)) {
    played.push_back(modeName(command->mode));
    home = command->mode;
  }
  return played;
}

TEST(ScriptPlayer, WaitsRunFromWhenTheyWereDueNotFromWhenTheOwnerCame) {
  ScriptPlayer player;
  CameraMode home = CameraMode::Capture;
  player.start({to(CameraMode::Record), wait(100), to(CameraMode::Capture), wait(100),
                to(CameraMode::Record)},
               milliseconds(1000));
  EXPECT_TRUE(playAt(player, 999, home).empty());
  EXPECT_EQ(playAt(player, 1000, home), (std::vector<std::string>{"record"}));
  EXPECT_TRUE(playAt(player, 1099, home).empty());
  // Came 30 ms late: the next wait still ends at 1200.
  EXPECT_EQ(playAt(player, 1130, home), (std::vector<std::string>{"capture"}));
  EXPECT_EQ(player.resumeAt(), milliseconds(1200));
  EXPECT_FALSE(player.ranOut(milliseconds(1199)));
  EXPECT_EQ(playAt(player, 1200, home), (std::vector<std::string>{"record"}));
  EXPECT_TRUE(player.ranOut(milliseconds(1200)));
}

TEST(ScriptPlayer, ADoubleSwitchGoesAwayFromWhereTheSwitchStandsWhenItsTurnComes) {
  ScriptPlayer player;
  CameraMode home = CameraMode::Capture;
  // Queued while the switch stood at capture; by its turn it stands at record.
  player.start({to(CameraMode::Record), doubleSwitch(50)}, milliseconds(0));
  EXPECT_EQ(playAt(player, 0, home), (std::vector<std::string>{"record", "capture"}));
  EXPECT_TRUE(playAt(player, 49, home).empty());
  EXPECT_EQ(playAt(player, 50, home), (std::vector<std::string>{"record"}));
  EXPECT_TRUE(player.ranOut(milliseconds(50)));
}

TEST(ScriptPlayer, AKeyIsDueAtOnceButNeverCutsAWaitShort) {
  ScriptPlayer player;
  CameraMode home = CameraMode::Capture;
  player.start({}, milliseconds(0));
  // Long idle: a key at 5000 is played then, and its gap counts from then.
  player.enqueue(doubleSwitch(100), milliseconds(5000));
  EXPECT_EQ(playAt(player, 5000, home), (std::vector<std::string>{"record"}));
  // A key while the gap runs waits for it.
  player.enqueue(to(CameraMode::Record), milliseconds(5050));
  EXPECT_TRUE(playAt(player, 5050, home).empty());
  EXPECT_EQ(playAt(player, 5100, home), (std::vector<std::string>{"capture", "record"}));
  player.enqueue(to(CameraMode::Capture), milliseconds(6000));
  player.clear();
  EXPECT_TRUE(player.empty());
  EXPECT_TRUE(playAt(player, 6000, home).empty());
}

}  // namespace
}  // namespace tovrin::sim
