// The program's table of the command service and the simulator's own, written
// apart so that each witnesses the other, in one translation unit: each keeps its
// names in its own namespace, so a file may hold both.
#include <gtest/gtest.h>

#include "link/CameraProtocol.h"
#include "tools/sim/camera/CameraProtocol.h"

namespace tovrin {
namespace {

// Where both name the same message or code, they agree on its number.
TEST(ProtocolTables, TheProgramsAndTheSimulatorsMeetInOneFileAndAgreeWhereTheyOverlap) {
  const struct {
    const char* what;
    int program;
    int simulator;
  } shared[] = {
      {"setting query", kSettingQueryId, sim::kQueryId},
      {"setting change", kSetSettingId, sim::kSetId},
      {"all settings", kAllSettingsId, sim::kListAllId},
      {"setting options", kSettingOptionsId, sim::kOptionsId},
      {"token request", kTokenRequestId, sim::kTokenRequestId},
      {"session end", kSessionEndId, sim::kEndSessionId},
      {"mode switch notification", kModeSwitchId, sim::kNotificationId},
      {"client disconnected", kClientDisconnectedId, sim::kClientDisconnectedId},
      {"another client holds the session", kRefusedAnotherClientRval, sim::kSessionTaken},
      {"token invalid", kTokenInvalidRval, sim::kInvalidToken},
  };
  for (const auto& row : shared) EXPECT_EQ(row.program, row.simulator) << row.what;
}

}  // namespace
}  // namespace tovrin
