// Token requests from the run loop: the first pass asks, later passes ask again
// only after more than 5000 ms without a token.

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

#include "tests/support/ConnectedController.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LogCapture.h"

namespace tovrin {

namespace {

const std::string kTokenRequest = R"({   "msg_id" : 257,   "token" : 0})";

class TokenUpkeep : public testing::Test {
 protected:
  // One run-loop pass at elapsed time `ms`; what it put on the wire.
  std::string passAt(uint32_t ms) {
    setFakeElapsedMs(ms);
    LogCapture capture;
    link.controller.runPass();
    capture.text();
    return readUntilQuiet(link.camera, 20);
  }

  ConnectedController link;
};

TEST_F(TokenUpkeep, FirstPassAsksAndTheNextAskWaitsMoreThan5000Ms) {
  ASSERT_TRUE(link.connected());
  EXPECT_EQ(passAt(40), kTokenRequest);
  EXPECT_EQ(link.controller.testOnlyCamera().testOnlyLastTokenRequestMs(), 40u);
  EXPECT_EQ(passAt(41), "");
  EXPECT_EQ(passAt(5040), "");
  EXPECT_EQ(passAt(5041), kTokenRequest);
  EXPECT_EQ(link.controller.testOnlyCamera().testOnlyLastTokenRequestMs(), 5041u);
  EXPECT_EQ(passAt(10041), "");
}

// A second request would have the camera revoke the token granted for the
// first, and the query sent with that token come back refused.
TEST_F(TokenUpkeep, ARequestAtTimeZeroCountsLikeAnyOther) {
  ASSERT_TRUE(link.connected());
  EXPECT_EQ(passAt(0), kTokenRequest);
  EXPECT_EQ(passAt(0), "");
  EXPECT_EQ(passAt(5000), "");
  EXPECT_EQ(passAt(5001), kTokenRequest);
}

TEST_F(TokenUpkeep, TheWaitSpansTheClockWrapping) {
  ASSERT_TRUE(link.connected());
  EXPECT_EQ(passAt(0xFFFFF000u), kTokenRequest);  // 4096 ms before the wrap
  EXPECT_EQ(passAt(904), "");
  EXPECT_EQ(passAt(905), kTokenRequest);
}

TEST_F(TokenUpkeep, NoRequestWhileATokenIsHeld) {
  ASSERT_TRUE(link.connected());
  link.controller.testOnlyCamera().useToken(4);
  EXPECT_EQ(passAt(40), "");
  EXPECT_EQ(link.controller.testOnlyCamera().testOnlyLastTokenRequestMs(), 0u);
}

TEST_F(TokenUpkeep, AfterTheClientDisconnectedTheNextAskWaitsFromThatMoment) {
  ASSERT_TRUE(link.connected());
  EXPECT_EQ(passAt(100), kTokenRequest);
  link.controller.testOnlyCamera().useToken(8);
  setFakeElapsedMs(20000);
  Json::Value disconnected;
  disconnected["msg_id"] = 1793;
  LogCapture capture;
  link.controller.handleMessage(disconnected);
  capture.text();

  EXPECT_EQ(passAt(25000), "");
  EXPECT_EQ(passAt(25001), kTokenRequest);
}

}  // namespace

}  // namespace tovrin
