#include <gtest/gtest.h>

#include <string>

#include "tools/sim/CameraProtocol.h"

namespace {

TEST(CameraProtocol, EachTokenRequestGetsTheNextToken) {
  CameraState state;
  state.nextToken = 41;
  EXPECT_EQ(answerTo(R"({   "msg_id" : 257,   "token" : 0})", state),
            R"({"msg_id":257,"rval":0,"param":41})");
  ASSERT_TRUE(state.token.has_value());
  EXPECT_EQ(*state.token, 41);
  EXPECT_EQ(answerTo(R"({"msg_id":257,"token":0})", state),
            R"({"msg_id":257,"rval":0,"param":42})");
  EXPECT_EQ(*state.token, 42);
}

TEST(CameraProtocol, SystemModeQueryReportsTheCurrentMode) {
  CameraState state;
  const std::string query = R"({   "msg_id" : 1,   "token" : 1,   "type" : "system_mode"})";
  state.mode = CameraMode::Record;
  EXPECT_EQ(answerTo(query, state),
            R"({"msg_id":1,"rval":0,"type":"system_mode","param":"record"})");
  state.mode = CameraMode::Capture;
  EXPECT_EQ(answerTo(query, state),
            R"({"msg_id":1,"rval":0,"type":"system_mode","param":"capture"})");
}

TEST(CameraProtocol, OtherMessagesAreAcknowledgedWithTheirIdAndType) {
  const struct {
    const char* request;
    const char* answer;
  } cases[] = {
      {R"({"msg_id":2,"token":1,"type":"video_resolution","param":"1920x1080 30P"})",
       R"({"msg_id":2,"rval":0,"type":"video_resolution"})"},
      {R"({"msg_id":513,"token":1})", R"({"msg_id":513,"rval":0})"},
      {R"({"msg_id":1,"token":1,"type":"battery"})", R"({"msg_id":1,"rval":0,"type":"battery"})"},
      {R"({"msg_id":2,"type":"quote \" and \\ back"})",
       R"({"msg_id":2,"rval":0,"type":"quote \" and \\ back"})"},
      {R"({"msg_id":3,"type":12})", R"({"msg_id":3,"rval":0,"type":12})"},
      {R"({"msg_id":-4})", R"({"msg_id":-4,"rval":0})"},
      {R"({"msg_id":18446744073709551615})", R"({"msg_id":18446744073709551615,"rval":0})"},
  };
  for (const auto& exchange : cases) {
    CameraState state;
    EXPECT_EQ(answerTo(exchange.request, state), exchange.answer) << exchange.request;
    EXPECT_FALSE(state.token.has_value()) << exchange.request;
  }
}

TEST(CameraProtocol, WhatIsNotAnObjectWithAnIntegerIdGetsNoAnswer) {
  const char* requests[] = {
      "",
      "garbage",
      R"({"msg_id":257)",
      R"([{"msg_id":257}])",
      R"({"token":1})",
      R"({"msg_id":"257"})",
      R"({"msg_id":2.5})",
      R"({"msg_id":null})",
      R"({"msg_id":1e400})",
  };
  for (const char* request : requests) {
    CameraState state;
    EXPECT_FALSE(answerTo(request, state).has_value()) << request;
    EXPECT_EQ(state.nextToken, 1) << request;
  }
}

TEST(CameraProtocol, DeeplyNestedObjectIsRefusedWithoutCrashing) {
  const std::string deep = std::string(100000, '[');
  CameraState state;
  EXPECT_FALSE(answerTo("{\"msg_id\":2,\"param\":" + deep, state).has_value());
  EXPECT_FALSE(answerTo("{\"a\":" + deep + std::string(100000, ']') + "}", state).has_value());
}

TEST(CameraProtocol, NoticesTheCameraSendsOnItsOwn) {
  EXPECT_EQ(switchNotice(CameraMode::Capture), R"({"msg_id":7,"type":"switch_to_cap_mode"})");
  EXPECT_EQ(switchNotice(CameraMode::Record), R"({"msg_id":7,"type":"switch_to_rec_mode"})");
  EXPECT_EQ(clientDisconnectedNotice(), R"({"msg_id":1793})");
}

}  // namespace
