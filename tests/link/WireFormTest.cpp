// A message's wire form built once with a slot for the token gives, stamped,
// the very bytes the writer gives for the message with the token set, whatever
// the token's digits and wherever the slot falls among the members.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <cstdint>
#include <string>

#include "util/WireForm.h"

namespace tovrin {

namespace {

// clang-format off
const char* const kMessages[] = {
    R"({})",
    R"({ "msg_id": 2, "type": "video_resolution", "param": "1920x1080 30P" })",
    // Members on both sides of the slot, and keys that sort around "token".
    R"({ "tok": 1, "token_id": 2, "tokem": 3, "toke": 4, "u": 5, "a": 6 })",
    // A nested "token", and one inside a string, that are not the slot.
    R"({ "msg_id": 2, "a": { "token": 9, "b": [ 1, { "token": 8 } ] }, "s": "\"token\" : 0" })",
    // Escapes, non-ASCII text, layout characters inside strings, long arrays.
    R"({ "msg_id": 2, "param": "tab\there\nline \u00e9 \ud83d\ude00 \\ \/", "list": [ "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", 3 ] })",
    // Comments kept from the file are written with the message.
    "{ /* before */ \"msg_id\": 2, // after\n \"type\": \"a\" }",
    R"({ "msg_id": 2, "param": 1.5, "big": 18446744073709551615, "neg": -9223372036854775808, "n": null, "t": true })",
};
// clang-format on

const int32_t kTokens[] = {0, 7, 42, 1234567, 2147483647, -5, -2147483647 - 1};

TEST(WireForm, StampedOnceBuiltFormIsTheWritersBytes) {
  for (const char* text : kMessages) {
    SCOPED_TRACE(text);
    Json::Value message;
    ASSERT_TRUE(Json::Reader().parse(text, message));
    const StampableWireForm form = stampableWireForm(message);
    EXPECT_FALSE(form.hasOwnToken);
    for (const int32_t token : kTokens) {
      SCOPED_TRACE(token);
      Json::Value stamped = message;
      stamped["token"] = token;
      EXPECT_EQ(stampedWireForm(form, token), wireForm(stamped));
    }
  }
}

TEST(WireForm, TheTokenLandsInItsPlaceAmongTheMembers) {
  Json::Value message;
  ASSERT_TRUE(Json::Reader().parse(R"({ "type": "a", "msg_id": 2 })", message));
  EXPECT_EQ(stampedWireForm(stampableWireForm(message), 305),
            R"({   "msg_id" : 2,   "token" : 305,   "type" : "a"})");
  Json::Value empty(Json::objectValue);
  EXPECT_EQ(stampedWireForm(stampableWireForm(empty), 12), R"({   "token" : 12})");
}

TEST(WireForm, AMessageWithItsOwnTokenGoesAsItIs) {
  for (const char* text : {R"({ "msg_id": 2, "token": 99 })", R"({ "token": "x", "z": [] })"}) {
    SCOPED_TRACE(text);
    Json::Value message;
    ASSERT_TRUE(Json::Reader().parse(text, message));
    const StampableWireForm form = stampableWireForm(message);
    EXPECT_TRUE(form.hasOwnToken);
    EXPECT_EQ(stampedWireForm(form, 5), wireForm(message));
  }
}

}  // namespace

}  // namespace tovrin
