#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sim/camera/CameraProtocol.h"
#include "tools/sim/camera/ScriptedCamera.h"

namespace tovrin::sim {
namespace {

// The tests below read the compact text; the firmware's is the table after them.
CameraState compactCamera() {
  CameraState state;
  // A new state answers in the firmware's text, so the compact style has to be chosen explicitly.
  state.replies = ReplyStyle::Compact;
  return state;
}

TEST(CameraProtocol, EachTokenRequestGetsTheNextToken) {
  CameraState state = compactCamera();
  // The counter holds the token that the next grant hands out, and moves on by one afterwards: 41
  // for the first request below, 42 for the second.
  state.nextToken = 41;
  // The extra spaces show that the request is parsed as JSON, not compared as text.
  const std::optional<Answer> first = answerTo(R"({   "msg_id" : 257,   "token" : 0})", state);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->text, R"({"msg_id":257,"rval":0,"param":41})");
  EXPECT_EQ(first->rval, 0);
  // The granted token must also be stored in the state, since later requests are checked against
  // it.
  ASSERT_TRUE(state.token.has_value());
  EXPECT_EQ(*state.token, 41);
  // A new session revokes the one before.
  EXPECT_EQ(answerTo(R"({"msg_id":257,"token":0})", state)->text,
            R"({"msg_id":257,"rval":0,"param":42})");
  EXPECT_EQ(*state.token, 42);
  // Token 41 was valid until 42 was granted. The set request is otherwise well formed, so the
  // refusal comes from the token alone.
  EXPECT_EQ(answerTo(R"({"msg_id":2,"token":41,"type":"osd_enable","param":"off"})", state)->rval,
            kInvalidToken);
}

// The session in force holds token 5; the camera is in record with the built-in
// settings table.
struct Exchange {
  // Also becomes part of the GoogleTest test name, so it must be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  const char* request;
  // Compared with the whole reply, so the order of the members matters as well as their values.
  const char* answer;
  const char* why;  // "" for success
  // Stays 5 for refused requests too: a stale or missing token in a request does not end the
  // session in force.
  int tokenAfter;   // -1: no session
  // Compared with what modeName gives. SetSystemMode is the row that moves it away from record.
  const char* modeAfter;
  // After a refused set the value read back must be the old one, as osd_enable still "off" shows.
  const char* setting;  // one to read back after the exchange, or nullptr
  // Looked at only when setting is not null.
  const char* valueAfter;
  // A request answered first, with the same token, or nullptr.
  const char* before = nullptr;
};

// Puts the built-in camera on the other video standard.
constexpr const char* kToPal = R"({"msg_id":2,"token":5,"type":"video_standard","param":"PAL"})";

// One row per request kind with the right token, a wrong or missing one, and a
// valid and an invalid value where the kind takes one.
// clang-format off
const Exchange kExchanges[] = {
    {"TokenRequest", R"({"msg_id":257,"token":0})", R"({"msg_id":257,"rval":0,"param":6})", "", 6, "record", nullptr, nullptr},
    {"TokenRequestWithoutToken", R"({"msg_id":257})", R"({"msg_id":257,"rval":0,"param":6})", "", 6, "record", nullptr, nullptr},
    {"EndSession", R"({"msg_id":258,"token":5})", R"({"msg_id":258,"rval":0})", "", -1, "record", nullptr, nullptr},
    {"EndSessionStaleToken", R"({"msg_id":258,"token":4})", R"({"msg_id":258,"rval":-4})", "no valid session token, a new one is needed", 5, "record", nullptr, nullptr},
    {"QuerySystemMode", R"({"msg_id":1,"token":5,"type":"system_mode"})", R"({"msg_id":1,"rval":0,"type":"system_mode","param":"record"})", "", 5, "record", nullptr, nullptr},
    {"QueryWithoutToken", R"({"msg_id":1,"type":"system_mode"})", R"({"msg_id":1,"rval":-4})", "no valid session token, a new one is needed", 5, "record", nullptr, nullptr},
    {"QueryTokenAsString", R"({"msg_id":1,"token":"5","type":"system_mode"})", R"({"msg_id":1,"rval":-4})", "no valid session token, a new one is needed", 5, "record", nullptr, nullptr},
    {"QuerySetting", R"({"msg_id":1,"token":5,"type":"video_resolution"})", R"({"msg_id":1,"rval":0,"type":"video_resolution","param":"1920x1080 60P 16:9"})", "", 5, "record", nullptr, nullptr},
    {"QueryUnknownSetting", R"({"msg_id":1,"token":5,"type":"low_light"})", R"({"msg_id":1,"rval":-9})", "not a setting this camera has", 5, "record", nullptr, nullptr},
    {"SetOfferedValue", R"({"msg_id":2,"token":5,"type":"video_resolution","param":"1280x720 120P 16:9"})", R"({"msg_id":2,"rval":0,"type":"video_resolution"})", "", 5, "record", "video_resolution", "1280x720 120P 16:9"},
    {"SetValueNotOffered", R"({"msg_id":2,"token":5,"type":"video_resolution","param":"1920x1080 30P"})", R"({"msg_id":2,"rval":-13})", "not a value this camera offers", 5, "record", "video_resolution", "1920x1080 60P 16:9"},
    {"SetValueNotAString", R"({"msg_id":2,"token":5,"type":"osd_enable","param":1})", R"({"msg_id":2,"rval":-13})", "not a value this camera offers", 5, "record", "osd_enable", "off"},
    {"SetOfferedValueStaleToken", R"({"msg_id":2,"token":4,"type":"osd_enable","param":"on"})", R"({"msg_id":2,"rval":-4})", "no valid session token, a new one is needed", 5, "record", "osd_enable", "off"},
    {"SetValueNotOfferedWithoutToken", R"({"msg_id":2,"type":"osd_enable","param":"maybe"})", R"({"msg_id":2,"rval":-4})", "no valid session token, a new one is needed", 5, "record", "osd_enable", "off"},
    {"SetUnknownSetting", R"({"msg_id":2,"token":5,"type":"burst_rate","param":"10/1s"})", R"({"msg_id":2,"rval":-9})", "not a setting this camera has", 5, "record", nullptr, nullptr},
    {"SetSystemMode", R"({"msg_id":2,"token":5,"type":"system_mode","param":"capture"})", R"({"msg_id":2,"rval":0,"type":"system_mode"})", "", 5, "capture", "system_mode", "capture"},
    {"ListAll", R"({"msg_id":3,"token":5})", R"x({"msg_id":3,"rval":0,"param":[{"camera_clock":"2008-03-23 00:54:08"},{"video_standard":"NTSC"},{"app_status":"idle"},{"video_resolution":"1920x1080 60P 16:9"},{"video_stamp":"off"},{"video_quality":"S.Fine"},{"timelapse_video":"10"},{"capture_mode":"precise quality"},{"photo_size":"16M (4608x3456 4:3)"},{"photo_stamp":"off"},{"photo_quality":"S.Fine"},{"timelapse_photo":"60"},{"preview_status":"on"},{"buzzer_volume":"low"},{"buzzer_ring":"off"},{"capture_default_mode":"precise quality"},{"precise_cont_time":"60.0 sec"},{"burst_capture_number":"7 p / s"},{"wifi_ssid":"CAM_3098638"},{"wifi_password":"*"},{"led_mode":"all enable"},{"meter_mode":"center"},{"sd_card_status":"insert"},{"video_output_dev_type":"hdmi"},{"sw_version":"FW_1.3.0_build-20160524143845"},{"hw_version":"HW_v25"},{"dual_stream_status":"on"},{"streaming_status":"off"},{"precise_cont_capturing":"off"},{"piv_enable":"off"},{"auto_low_light":"on"},{"loop_record":"off"},{"warp_enable":"off"},{"support_auto_low_light":"on"},{"precise_selftime":"5s"},{"precise_self_running":"off"},{"auto_power_off":"3 minutes"},{"serial_number":"*"},{"system_mode":"record"},{"system_default_mode":"record"},{"start_wifi_while_booted":"off"},{"quick_record_time":"0"},{"precise_self_remain_time":"0"},{"sdcard_need_format":"no-need"},{"video_rotate":"off"},{"emergency_file_backup":"off"},{"osd_enable":"off"},{"rec_default_mode":"record"},{"rec_mode":"record"},{"record_photo_time":"5"},{"dev_functions":"7743"},{"rc_button_mode":"mode_shutter"},{"timelapse_video_duration":"6s"},{"timelapse_video_resolution":"1920x1080 60P 16:9"},{"save_log":"off"}]})x", "", 5, "record", nullptr, nullptr},
    {"NtscRefusesAPalResolution", R"({"msg_id":2,"token":5,"type":"video_resolution","param":"1920x1080 48P 16:9"})", R"({"msg_id":2,"rval":-13})", "not a value this camera offers", 5, "record", "video_resolution", "1920x1080 60P 16:9"},
    {"PalOffersAPalResolution", R"({"msg_id":2,"token":5,"type":"video_resolution","param":"1920x1080 48P 16:9"})", R"({"msg_id":2,"rval":0,"type":"video_resolution"})", "", 5, "record", "video_resolution", "1920x1080 48P 16:9", kToPal},
    {"PalRefusesAnNtscResolution", R"({"msg_id":2,"token":5,"type":"video_resolution","param":"1280x720 120P 16:9"})", R"({"msg_id":2,"rval":-13})", "not a value this camera offers", 5, "record", "video_resolution", "1920x1080 60P 16:9", kToPal},
    {"BackToNtscOffersNtscAgain", R"({"msg_id":2,"token":5,"type":"video_resolution","param":"848x480 240P 16:9"})", R"({"msg_id":2,"rval":0,"type":"video_resolution"})", "", 5, "record", "video_resolution", "848x480 240P 16:9", R"({"msg_id":2,"token":5,"type":"video_standard","param":"NTSC"})"},
    {"OptionsUnderNtsc", R"({"msg_id":9,"token":5,"param":"video_resolution"})", R"({"msg_id":9,"rval":0,"param":"video_resolution","permission":"settable","options":["1920x1080 60P 16:9","1920x1080 30P 16:9","1280x960 60P 4:3","1280x720 60P 16:9","1280x720 120P 16:9","848x480 240P 16:9"]})", "", 5, "record", nullptr, nullptr},
    {"OptionsUnderPal", R"({"msg_id":9,"token":5,"param":"video_resolution"})", R"({"msg_id":9,"rval":0,"param":"video_resolution","permission":"settable","options":["1920x1080 48P 16:9","1920x1080 24P 16:9","1280x960 48P 4:3","1280x720 48P 16:9"]})", "", 5, "record", nullptr, nullptr, kToPal},
    {"OneListedUnderPal", R"({"msg_id":3,"token":5,"param":"video_resolution"})", R"({"msg_id":3,"rval":0,"param":[{"video_resolution":"settable:1920x1080 48P 16:9#1920x1080 24P 16:9#1280x960 48P 4:3#1280x720 48P 16:9"}]})", "", 5, "record", nullptr, nullptr, kToPal},
    {"ListAllStaleToken", R"({"msg_id":3,"token":6})", R"({"msg_id":3,"rval":-4})", "no valid session token, a new one is needed", 5, "record", nullptr, nullptr},
    {"Options", R"({"msg_id":9,"token":5,"param":"osd_enable"})", R"({"msg_id":9,"rval":0,"param":"osd_enable","permission":"settable","options":["on","off"]})", "", 5, "record", nullptr, nullptr},
    {"OptionsStaleToken", R"({"msg_id":9,"token":0,"param":"osd_enable"})", R"({"msg_id":9,"rval":-4})", "no valid session token, a new one is needed", 5, "record", nullptr, nullptr},
    {"OptionsOfUnknownSetting", R"({"msg_id":9,"token":5,"param":"low_light"})", R"({"msg_id":9,"rval":-9})", "not a setting this camera has", 5, "record", nullptr, nullptr},
    {"UnknownId", R"({"msg_id":1025,"token":5})", R"({"msg_id":1025,"rval":-23})", "unknown msg_id", 5, "record", nullptr, nullptr},
    {"UnknownIdStaleToken", R"({"msg_id":513,"token":4})", R"({"msg_id":513,"rval":-4})", "no valid session token, a new one is needed", 5, "record", nullptr, nullptr},
    {"NotificationIdFromTheClient", R"({"msg_id":1793,"token":5})", R"({"msg_id":1793,"rval":-23})", "unknown msg_id", 5, "record", nullptr, nullptr},
    {"HugeId", R"({"msg_id":18446744073709551615,"token":5})", R"({"msg_id":18446744073709551615,"rval":-23})", "unknown msg_id", 5, "record", nullptr, nullptr},
};
// clang-format on

void PrintTo(const Exchange& e, std::ostream* os) { *os << e.name; }

// Adds nothing to the fixture; it just ties the row type to the test. GoogleTest finds the PrintTo
// above through the row's namespace and prints the row's name instead of its raw bytes.
class CameraAnswers : public testing::TestWithParam<Exchange> {};

// Runs one row from a fixed starting state. The rows also settle which refusal wins: an unknown id
// with a stale token gets -4, not -23, and a value not offered without a token gets -4, not -13,
// so the token is judged before the rest. The token request is the exception, as it succeeds with
// token 0 or none. An id of 18446744073709551615 must come back digit for digit.
TEST_P(CameraAnswers, AsTheFirmwareDoes) {
  const Exchange& e = GetParam();
  CameraState state = compactCamera();
  // A new state starts in capture mode, while the rows expect record.
  state.mode = CameraMode::Record;
  state.token = 5;
  // One above the token in force, so a fresh grant shows up as 6 and cannot be mistaken for the
  // old session.
  state.nextToken = 6;
  // Some rows need another video standard first. Switching to PAL changes which resolutions are
  // offered but not the one in use: PalRefusesAnNtscResolution still reads back "1920x1080 60P
  // 16:9", which PAL does not list.
  if (e.before) {
    const std::optional<Answer> first = answerTo(e.before, state);
    ASSERT_TRUE(first.has_value());
    // Had the preparing request been refused, the row would go on to test the wrong state, so the
    // test stops here.
    ASSERT_EQ(first->rval, 0) << first->text;
  }
  const std::optional<Answer> answer = answerTo(e.request, state);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->text, e.answer);
  EXPECT_EQ(answer->why, e.why);
  // A reason must be present exactly when the request was refused: rval 0 goes with an empty text
  // and nothing else does.
  EXPECT_EQ(answer->rval == 0, std::string(e.why).empty());
  // Turns the missing token into -1, the mark the rows use for no session, as after EndSession.
  EXPECT_EQ(state.token.value_or(-1), e.tokenAfter);
  // Wrapping the expected name in a std::string makes this a comparison of characters, not of
  // pointers.
  EXPECT_EQ(modeName(state.mode), std::string(e.modeAfter));
  if (e.setting) {
    // Works on a copy, so that reading back cannot disturb the state under test, and sets the
    // token to 5 so that the query is accepted whatever the exchange did to the session.
    CameraState probe = state;
    probe.token = 5;
    const std::optional<Answer> read =
        answerTo(std::string(R"({"msg_id":1,"token":5,"type":")") + e.setting + "\"}", probe);
    ASSERT_TRUE(read.has_value());
    // The expected text is put together without escaping, so valueAfter must not contain quotes or
    // backslashes.
    EXPECT_EQ(read->text, std::string(R"({"msg_id":1,"rval":0,"type":")") + e.setting +
                              R"(","param":")" + e.valueAfter + "\"}");
  }
}

// Names each test after its row, for example
// Requests/CameraAnswers.AsTheFirmwareDoes/TokenRequest, so a failure points to the row and a
// single one can be run with a filter.
INSTANTIATE_TEST_SUITE_P(Requests, CameraAnswers, testing::ValuesIn(kExchanges),
                         [](const testing::TestParamInfo<Exchange>& info) {
                           return std::string(info.param.name);
                         });

TEST(CameraProtocol, WhileAnotherClientHoldsTheSessionTokenRequestsAreRefused) {
  CameraState state = compactCamera();
  // Makes the camera behave as if someone else held the session, without needing a second client.
  state.otherClientHolds = true;
  const std::optional<Answer> answer = answerTo(R"({"msg_id":257,"token":0})", state);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->text, R"({"msg_id":257,"rval":-3})");
  // refusalText joins the number and the reason into one line, so both are checked together.
  EXPECT_EQ(refusalText(*answer), "-3, another client holds the session");
  EXPECT_FALSE(state.token.has_value());
  // The refusal must not use up a token: the counter is still at its first value, 1.
  EXPECT_EQ(state.nextToken, 1);
  state.otherClientHolds = false;
  // Once the other client is gone the same request succeeds and gets the token 1 that was not
  // spent before.
  EXPECT_EQ(answerTo(R"({"msg_id":257,"token":0})", state)->text,
            R"({"msg_id":257,"rval":0,"param":1})");
}

TEST(CameraProtocol, AReadOnlySettingIsReadAndDescribedButNotSet) {
  CameraState state = compactCamera();
  std::string problem;
  // Fills the settings of the state directly, replacing the built-in table for this test.
  ASSERT_TRUE(parseCameraSettings(R"({"format":"tovrin-camera-settings","version":1,"settings":[
      {"name":"sd_card_status","value":"insert","permission":"readonly","options":[]},
      {"name":"app_status","value":"idle","permission":"readonly","options":["idle","busy"]}]})",
                                  state.settings, problem))
      << problem;
  // Puts a session in force without a token request, so the requests below can use token 1
  // straight away.
  state.token = 1;
  EXPECT_EQ(answerTo(R"({"msg_id":1,"token":1,"type":"sd_card_status"})", state)->text,
            R"({"msg_id":1,"rval":0,"type":"sd_card_status","param":"insert"})");
  // A read-only setting still describes itself, with its permission and an empty list, instead of
  // being refused.
  EXPECT_EQ(
      answerTo(R"({"msg_id":9,"token":1,"param":"sd_card_status"})", state)->text,
      R"({"msg_id":9,"rval":0,"param":"sd_card_status","permission":"readonly","options":[]})");
  // "busy" is among the listed options of app_status and "insert" is not, yet both get the
  // read-only reason. Permission is therefore decided before the value is looked at.
  for (const char* value : {"insert", "busy"}) {
    const std::optional<Answer> set = answerTo(
        std::string(R"({"msg_id":2,"token":1,"type":"app_status","param":")") + value + "\"}",
        state);
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->text, R"({"msg_id":2,"rval":-13})");
    // The number is the same -13 that a value not offered gets; only the reason tells the two
    // apart.
    EXPECT_EQ(refusalText(*set), "-13, a read-only setting");
  }
  // A table without system_mode still answers for the mode switch.
  EXPECT_EQ(answerTo(R"({"msg_id":1,"token":1,"type":"system_mode"})", state)->text,
            R"({"msg_id":1,"rval":0,"type":"system_mode","param":"capture"})");
}

// A setting that takes text of its own, or whose options the camera would not
// list, takes any text; one with a list takes only what it lists.
TEST(CameraProtocol, FreeTextAndUnlistedOptionsTakeAnyText) {
  CameraState state = compactCamera();
  std::string problem;
  // camera_clock and wifi_name both have an empty options list but are marked differently, one as
  // free text and one with options unknown. osd_enable carries neither mark and serves as the
  // contrast.
  ASSERT_TRUE(parseCameraSettings(R"({"format":"tovrin-camera-settings","version":1,"settings":[
      {"name":"camera_clock","value":"","permission":"settable","options":[],"free_text":true},
      {"name":"wifi_name","value":"cam","permission":"settable","options":[],
       "options_unknown":true},
      {"name":"osd_enable","value":"on","permission":"settable","options":["on","off"]}]})",
                                  state.settings, problem))
      << problem;
  state.token = 1;
  // Free text still has to be text: the number 5 is refused for camera_clock although any string
  // would do. "dim" is refused because osd_enable lists just "on" and "off".
  const struct {
    const char* request;
    int rval;
  } rows[] = {
      {R"({"msg_id":2,"token":1,"type":"camera_clock","param":"2026-12-25 16:00:00"})", 0},
      {R"({"msg_id":2,"token":1,"type":"wifi_name","param":"desk"})", 0},
      {R"({"msg_id":2,"token":1,"type":"osd_enable","param":"dim"})", kInvalidValue},
      {R"({"msg_id":2,"token":1,"type":"camera_clock","param":5})", kInvalidValue},
  };
  for (const auto& row : rows) {
    const std::optional<Answer> answer = answerTo(row.request, state);
    ASSERT_TRUE(answer.has_value()) << row.request;
    EXPECT_EQ(answer->rval, row.rval) << row.request;
  }
  // The accepted text is stored as sent, and the later refused 5 has not overwritten it.
  EXPECT_EQ(state.settings.find("camera_clock")->value, "2026-12-25 16:00:00");
}

// The answers a camera gives or not by its kind: each request on each kind.
struct KindExchange {
  const char* name;
  // When false, the request for options (msg_id 9) gets -23, the same answer as an id the camera
  // does not know.
  bool answersOptions;
  // When true, a change of mode is followed by a notice of its own. Setting anything else is not,
  // as OtherChangeNotNotified shows.
  bool notifiesModeChange;
  const char* request;
  // In the answer for a single listed setting, the permission and the options share one text:
  // "settable:on#off" puts a colon after the permission and '#' between the options. With no
  // options the colon goes too, leaving "readonly".
  const char* answer;
  const char* then;  // what follows the answer, "" for nothing
};

// clang-format off
const KindExchange kKinds[] = {
    {"OneSettingListed", true, false, R"({"msg_id":3,"token":5,"param":"osd_enable"})",
     R"({"msg_id":3,"rval":0,"param":[{"osd_enable":"settable:on#off"}]})", ""},
    {"OneReadOnlySettingListed", true, false, R"({"msg_id":3,"token":5,"param":"serial"})",
     R"({"msg_id":3,"rval":0,"param":[{"serial":"readonly"}]})", ""},
    {"OneUnknownSettingListed", true, false, R"({"msg_id":3,"token":5,"param":"low_light"})",
     R"({"msg_id":3,"rval":-9})", ""},
    {"Battery", true, false, R"({"msg_id":13,"token":5})",
     R"({"msg_id":13,"rval":0,"type":"battery","param":"86"})", ""},
    {"OptionsAnswered", true, false, R"({"msg_id":9,"token":5,"param":"osd_enable"})",
     R"({"msg_id":9,"rval":0,"param":"osd_enable","permission":"settable","options":["on","off"]})", ""},
    {"OptionsUnknownToThisCamera", false, false, R"({"msg_id":9,"token":5,"param":"osd_enable"})",
     R"({"msg_id":9,"rval":-23})", ""},
    {"ModeChangeQuiet", true, false, R"({"msg_id":2,"token":5,"type":"system_mode","param":"capture"})",
     R"({"msg_id":2,"rval":0,"type":"system_mode"})", ""},
    {"ModeChangeNotified", true, true, R"({"msg_id":2,"token":5,"type":"system_mode","param":"capture"})",
     R"({"msg_id":2,"rval":0,"type":"system_mode"})", R"({"msg_id":7,"type":"switch_to_cap_mode"})"},
    {"OtherChangeNotNotified", true, true, R"({"msg_id":2,"token":5,"type":"osd_enable","param":"off"})",
     R"({"msg_id":2,"rval":0,"type":"osd_enable"})", ""},
};
// clang-format on

TEST(CameraProtocol, AnswersAsItsKindOfCameraDoes) {
  // A small table keeps the expected answers short and offers what the rows need: the mode, one
  // settable setting with options and one read-only setting without.
  const char* const camera = R"({"format":"tovrin-camera-settings","version":1,"settings":[
      {"name":"system_mode","value":"record","permission":"settable","options":["capture","record"]},
      {"name":"osd_enable","value":"on","permission":"settable","options":["on","off"]},
      {"name":"serial","value":"A1","permission":"readonly","options":[]}]})";
  for (const KindExchange& e : kKinds) {
    SCOPED_TRACE(e.name);
    // Built anew for each row, because the set requests change the mode or a value that another
    // row relies on.
    CameraState state = compactCamera();
    std::string problem;
    ASSERT_TRUE(parseCameraSettings(camera, state.settings, problem)) << problem;
    // Starting in record makes the rows' request for capture a real change, and agrees with the
    // system_mode value in the table.
    state.mode = CameraMode::Record;
    state.token = 5;
    state.answersOptions = e.answersOptions;
    state.notifiesModeChange = e.notifiesModeChange;
    const std::optional<Answer> answer = answerTo(e.request, state);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->text, e.answer);
    // Kept apart from the reply itself, so the caller has two texts to send, one after the other.
    // It is empty when nothing follows.
    EXPECT_EQ(answer->then, e.then);
  }
}

// On a camera in record holding token 5: `request` answered at `atMs`, after
// each of `before` (at 0 ms) succeeded; nothing when one of them did not.
std::optional<Answer> answerAfter(CameraState& state, const std::vector<const char*>& before,
                                  int64_t atMs, const char* request) {
  state.mode = CameraMode::Record;
  state.token = 5;
  for (const char* earlier : before) {
    const std::optional<Answer> answer = answerTo(earlier, state);
    if (!answer || answer->rval != 0) {
      ADD_FAILURE() << earlier << " got " << (answer ? answer->text : "nothing");
      return std::nullopt;
    }
  }
  state.clockMs = atMs;
  return answerTo(request, state);
}

// The viewfinder, recording and photos (answerAfter).
struct ShootingExchange {
  const char* name;
  std::vector<const char*> before;
  int64_t atMs;
  const char* request;
  const char* answer;
  const char* then;
  const char* why;
};

constexpr const char* kRecord = R"({"msg_id":513,"token":5})";
constexpr const char* kStop = R"({"msg_id":514,"token":5})";

// clang-format off
const ShootingExchange kShooting[] = {
    {"ViewfinderStarts", {}, 0, R"({"msg_id":259,"token":5,"param":"none_force"})",
     R"({"msg_id":259,"rval":0})", R"({"msg_id":7,"type":"vf_start"})", ""},
    {"ViewfinderStops", {R"({"msg_id":259,"token":5,"param":"none_force"})"}, 0, R"({"msg_id":260,"token":5})",
     R"({"msg_id":260,"rval":0})", R"({"msg_id":7,"type":"vf_stop"})", ""},
    {"RecordingStarts", {}, 0, kRecord,
     R"({"msg_id":513,"rval":0})", R"({"msg_id":7,"type":"start_video_record"})", ""},
    {"RecordingAgainFails", {kRecord}, 0, kRecord, R"({"msg_id":513,"rval":-1})", "", "already recording"},
    {"RecordingStops", {kRecord}, 0, kStop,
     R"({"msg_id":514,"rval":0})", R"({"msg_id":7,"type":"video_record_complete","param":"/DCIM/100MEDIA/VID0001.MP4"})", ""},
    {"TheNextFileHasTheNextNumber", {kRecord, kStop, kRecord}, 0, kStop,
     R"({"msg_id":514,"rval":0})", R"({"msg_id":7,"type":"video_record_complete","param":"/DCIM/100MEDIA/VID0002.MP4"})", ""},
    {"StoppingWhatDoesNotRecordFails", {}, 0, kStop, R"({"msg_id":514,"rval":-1})", "", "not recording"},
    {"RecordingTimeInWholeSeconds", {kRecord}, 62999, R"({"msg_id":515,"token":5})",
     R"({"msg_id":515,"rval":0,"param":62})", "", ""},
    {"RecordingTimeWhileNotRecording", {kRecord, kStop}, 0, R"({"msg_id":515,"token":5})",
     R"({"msg_id":515,"rval":-14})", "", "not recording"},
    {"Photo", {}, 0, R"({"msg_id":769,"token":5})", R"({"msg_id":769,"rval":0})",
     R"({"msg_id":7,"type":"start_photo_capture"}{"msg_id":7,"type":"photo_taken","param":"/DCIM/100MEDIA/IMG0001.JPG"})", ""},
    {"NoPhotoWhileRecording", {kRecord}, 0, R"({"msg_id":769,"token":5})", R"({"msg_id":769,"rval":-1})", "", "recording"},
    {"RecordingNeedsTheToken", {}, 0, R"({"msg_id":513,"token":4})", R"({"msg_id":513,"rval":-4})", "",
     "no valid session token, a new one is needed"},
};
// clang-format on

TEST(CameraProtocol, RecordsTakesPhotosAndRunsTheViewfinder) {
  for (const ShootingExchange& e : kShooting) {
    SCOPED_TRACE(e.name);
    CameraState state = compactCamera();
    const std::optional<Answer> answer = answerAfter(state, e.before, e.atMs, e.request);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->text, e.answer);
    EXPECT_EQ(answer->then, e.then);
    EXPECT_EQ(answer->why, e.why);
  }
}

// A camera document's busy spells: settings refused while recording or while
// the viewfinder runs, and every command for a while after a mode switch. Each
// request after those before it (at 0 ms), answered at `atMs`.
struct BusyExchange {
  const char* name;
  const char* member;  // of the camera document
  std::vector<const char*> before;
  int64_t atMs;
  const char* request;
  const char* answer;
  const char* why;
};

constexpr const char* kResolution =
    R"({"msg_id":2,"token":5,"type":"video_resolution","param":"1280x720 60P 16:9"})";
constexpr const char* kOsdOn = R"({"msg_id":2,"token":5,"type":"osd_enable","param":"on"})";
constexpr const char* kViewfinder = R"({"msg_id":259,"token":5,"param":"none_force"})";
constexpr const char* kToCapture =
    R"({"msg_id":2,"token":5,"type":"system_mode","param":"capture"})";
constexpr const char* kWhileRecording =
    R"("while_recording": {"refuses": ["video_resolution"], "rval": -14})";
constexpr const char* kWhileViewfinder = R"("while_viewfinder": {"refuses": "all", "rval": -22})";
constexpr const char* kBusyAfterSwitch = R"("busy_after_mode_switch_ms": 800)";

// clang-format off
const BusyExchange kBusy[] = {
    {"ListedSettingRefusedWhileRecording", kWhileRecording, {kRecord}, 0, kResolution, R"({"msg_id":2,"rval":-14})", "refused while recording"},
    {"OtherSettingTakenWhileRecording", kWhileRecording, {kRecord}, 0, kOsdOn, R"({"msg_id":2,"rval":0,"type":"osd_enable"})", ""},
    {"ValueNotOfferedStillRefusedFirstAsRecording", kWhileRecording, {kRecord}, 0,
     R"({"msg_id":2,"token":5,"type":"video_resolution","param":"none"})", R"({"msg_id":2,"rval":-14})", "refused while recording"},
    {"TakenOnceRecordingStopped", kWhileRecording, {kRecord, kStop}, 0, kResolution, R"({"msg_id":2,"rval":0,"type":"video_resolution"})", ""},
    {"UnknownSettingStillUnknownWhileRecording", kWhileRecording, {kRecord}, 0,
     R"({"msg_id":2,"token":5,"type":"low_light","param":"on"})", R"({"msg_id":2,"rval":-9})", "not a setting this camera has"},
    {"NotSaidNoneRefusedWhileRecording", "", {kRecord}, 0, kResolution, R"({"msg_id":2,"rval":0,"type":"video_resolution"})", ""},
    {"AllRefusedWhileTheViewfinderRuns", kWhileViewfinder, {kViewfinder}, 0, kOsdOn, R"({"msg_id":2,"rval":-22})", "refused while the viewfinder runs"},
    {"TakenOnceTheViewfinderStopped", kWhileViewfinder, {kViewfinder, R"({"msg_id":260,"token":5})"}, 0, kOsdOn, R"({"msg_id":2,"rval":0,"type":"osd_enable"})", ""},
    {"ReadWhileTheViewfinderRuns", kWhileViewfinder, {kViewfinder}, 0, R"({"msg_id":1,"token":5,"type":"osd_enable"})",
     R"({"msg_id":1,"rval":0,"type":"osd_enable","param":"off"})", ""},
    {"BusyRightAfterASystemModeChange", kBusyAfterSwitch, {kToCapture}, 799, R"({"msg_id":1,"token":5,"type":"osd_enable"})",
     R"({"msg_id":1,"rval":-21})", "busy for 800 ms after a mode switch"},
    {"BusyRefusesASettingToo", kBusyAfterSwitch, {kToCapture}, 10, kOsdOn, R"({"msg_id":2,"rval":-21})", "busy for 800 ms after a mode switch"},
    {"AnswersOnceTheSpellIsOver", kBusyAfterSwitch, {kToCapture}, 800, kOsdOn, R"({"msg_id":2,"rval":0,"type":"osd_enable"})", ""},
    {"NotBusyBeforeAnySwitch", kBusyAfterSwitch, {}, 0, kOsdOn, R"({"msg_id":2,"rval":0,"type":"osd_enable"})", ""},
    {"TheTokenIsCheckedFirst", kBusyAfterSwitch, {kToCapture}, 10, R"({"msg_id":1,"token":4,"type":"osd_enable"})",
     R"({"msg_id":1,"rval":-4})", "no valid session token, a new one is needed"},
    {"ASessionIsStillGranted", kBusyAfterSwitch, {kToCapture}, 10, R"({"msg_id":257,"token":0})",
     R"({"msg_id":257,"rval":0,"param":1})", ""},
};
// clang-format on

TEST(CameraProtocol, RefusesWhatItsDocumentSaysWhileBusy) {
  for (const BusyExchange& e : kBusy) {
    SCOPED_TRACE(e.name);
    CameraState state = compactCamera();
    std::string problem;
    ASSERT_TRUE(
        parseCameraSettings(std::string(R"({"format":"tovrin-camera-settings","version":1,)") +
                                e.member + (*e.member ? "," : "") + R"("settings":[
      {"name":"system_mode","value":"record","permission":"settable","options":["capture","record"]},
      {"name":"video_resolution","value":"1920x1080 60P 16:9","permission":"settable",
       "options":["1920x1080 60P 16:9","1280x720 60P 16:9"]},
      {"name":"osd_enable","value":"off","permission":"settable","options":["on","off"]}]})",
                            state.settings, problem))
        << problem;
    const std::optional<Answer> answer = answerAfter(state, e.before, e.atMs, e.request);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->text, e.answer);
    EXPECT_EQ(answer->why, e.why);
  }
}

// The second family: its mode is camera_mode, each change notified with the
// new mode as the type; names with spaces; compact replies, rval first; the
// battery a number.
struct SecondFamilyExchange {
  const char* name;
  const char* request;
  const char* answer;
  const char* then;
  const char* modeAfter;
};

// clang-format off
const SecondFamilyExchange kSecondFamily[] = {
    {"QueryMode", R"({"msg_id":1,"token":5,"type":"camera_mode"})",
     R"({"rval":0,"msg_id":1,"type":"camera_mode","param":"normal_record"})", "", "record"},
    {"NoSystemMode", R"({"msg_id":1,"token":5,"type":"system_mode"})", R"({"rval":-9,"msg_id":1})", "", "record"},
    {"SetAPhotoMode", R"({"msg_id":2,"token":5,"type":"camera_mode","param":"timelapse_photo"})",
     R"({"rval":0,"msg_id":2,"type":"camera_mode"})", R"({"msg_id":7,"type":"timelapse_photo"})", "capture"},
    {"SetAVideoMode", R"({"msg_id":2,"token":5,"type":"camera_mode","param":"car_mode"})",
     R"({"rval":0,"msg_id":2,"type":"camera_mode"})", R"({"msg_id":7,"type":"car_mode"})", "record"},
    {"ModeNotOffered", R"({"msg_id":2,"token":5,"type":"camera_mode","param":"record"})",
     R"({"rval":-13,"msg_id":2})", "", "record"},
    {"SetANameWithSpaces", R"({"msg_id":2,"token":5,"type":"Front Display","param":"Off"})",
     R"({"rval":0,"msg_id":2,"type":"Front Display"})", "", "record"},
    {"Options", R"({"msg_id":9,"token":5,"param":"Front Display"})",
     R"({"rval":0,"msg_id":9,"param":"Front Display","permission":"settable","options":["Off","On"]})", "", "record"},
    {"BatteryAsANumber", R"({"msg_id":13,"token":5})", R"({"rval":0,"msg_id":13,"type":"battery","param":86})", "", "record"},
};
// clang-format on

TEST(CameraProtocol, TheSecondFamilyAnswersInItsOwnWay) {
  const char* const document = R"({"format":"tovrin-camera-settings","version":1,
      "mode_setting":"camera_mode","reply_text":"compact_rval_first","battery":"number",
      "settings":[
      {"name":"camera_mode","value":"normal_record","permission":"settable",
       "options":["normal_record","slow_video","normal_capture","timelapse_photo","car_mode"]},
      {"name":"Front Display","value":"On","permission":"settable","options":["Off","On"]}]})";
  for (const SecondFamilyExchange& e : kSecondFamily) {
    SCOPED_TRACE(e.name);
    CameraSettings settings;
    std::string problem;
    ASSERT_TRUE(parseCameraSettings(document, settings, problem)) << problem;
    CameraState state = cameraPlaying(settings, CameraMode::Record);
    state.token = 5;
    const std::optional<Answer> answer = answerTo(e.request, state);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->text, e.answer);
    EXPECT_EQ(answer->then, e.then);
    EXPECT_EQ(modeName(state.mode), std::string(e.modeAfter));
  }
  // The switch is notified as a camera_mode change, and the mode read back.
  CameraSettings settings;
  std::string problem;
  ASSERT_TRUE(parseCameraSettings(document, settings, problem)) << problem;
  CameraState state = cameraPlaying(settings, CameraMode::Record);
  state.token = 5;
  ScriptCommand toCapture;
  toCapture.kind = CommandKind::Switch;
  toCapture.mode = CameraMode::Capture;
  EXPECT_EQ(playOnCamera(toCapture, state), R"({"msg_id":7,"type":"normal_capture"})");
  EXPECT_EQ(answerTo(R"({"msg_id":3,"token":5})", state)->text,
            R"({"rval":0,"msg_id":3,"param":[{"camera_mode":"normal_capture"},)"
            R"({"Front Display":"On"}]})");
}

TEST(CameraProtocol, WhatIsNotAnObjectWithAnIntegerIdGetsNoAnswer) {
  // Several of these come close to a token request: an unclosed object, an array around it, the id
  // as a string. The others lack an id or give one that is not an integer; 1e400 is also beyond
  // the range of a double.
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
    // The counter must not have moved, so none of these inputs was quietly handled as a token
    // request.
    EXPECT_EQ(state.nextToken, 1) << request;
  }
}

TEST(CameraProtocol, DeeplyNestedObjectIsRefusedWithoutCrashing) {
  // A parser that goes one call deeper for each bracket would run out of stack at 100,000 levels
  // unless it stopped at a limit.
  const std::string deep = std::string(100000, '[');
  CameraState state;
  EXPECT_FALSE(answerTo("{\"msg_id\":2,\"param\":" + deep, state).has_value());
  // Here the brackets are closed, so the text is well formed and the depth is the only unusual
  // thing about it; the input above simply breaks off.
  EXPECT_FALSE(answerTo("{\"a\":" + deep + std::string(100000, ']') + "}", state).has_value());
}

TEST(CameraProtocol, NoticesTheCameraSendsOnItsOwn) {
  const ReplyStyle compact = ReplyStyle::Compact;
  // The notice names the mode being switched to, in the protocol's short forms: cap for capture,
  // rec for record.
  EXPECT_EQ(switchNotice(CameraMode::Capture, compact),
            R"({"msg_id":7,"type":"switch_to_cap_mode"})");
  EXPECT_EQ(switchNotice(CameraMode::Record, compact),
            R"({"msg_id":7,"type":"switch_to_rec_mode"})");
  // Carries nothing but its id, and that id is 1793, not the 7 used by the other notices here. A
  // client that sends 1793 itself is told that the id is unknown.
  EXPECT_EQ(clientDisconnectedNotice(compact), R"({"msg_id":1793})");
  EXPECT_EQ(notification("battery", "81", compact),
            R"({"msg_id":7,"type":"battery","param":"81"})");
  // An empty param is left out altogether rather than written as "".
  EXPECT_EQ(notification("wifi_will_shutdown", "", compact),
            R"({"msg_id":7,"type":"wifi_will_shutdown"})");
  // Quotes inside the value are escaped so the notice stays valid JSON, while the compact style
  // leaves the slashes as they are.
  EXPECT_EQ(notification("video_record_complete", "/tmp/a \"b\".mp4", compact),
            R"({"msg_id":7,"type":"video_record_complete","param":"/tmp/a \"b\".mp4"})");
}

// Each answer in both texts: the firmware's by default (a space after '{', ':'
// and ',' and before '}', rval first, '/' escaped), the compact one as an option.
struct StyledExchange {
  const char* name;
  // Sent unchanged in both styles, so any difference between the two replies comes from the style
  // alone.
  const char* request;
  // Besides the spacing, rval comes before msg_id here, the reverse of the compact order.
  const char* firmware;
  const char* compact;
};

// clang-format off
const StyledExchange kStyled[] = {
    {"Grant", R"({"msg_id":257,"token":0})",
     R"({ "rval": 0, "msg_id": 257, "param": 6 })", R"({"msg_id":257,"rval":0,"param":6})"},
    {"StaleToken", R"({"msg_id":1,"token":4,"type":"system_mode"})",
     R"({ "rval": -4, "msg_id": 1 })", R"({"msg_id":1,"rval":-4})"},
    {"Query", R"({"msg_id":1,"token":5,"type":"burst"})",
     R"({ "rval": 0, "msg_id": 1, "type": "burst", "param": "7 p \/ s" })",
     R"({"msg_id":1,"rval":0,"type":"burst","param":"7 p / s"})"},
    {"Set", R"({"msg_id":2,"token":5,"type":"burst","param":"3 p / s"})",
     R"({ "rval": 0, "msg_id": 2, "type": "burst" })", R"({"msg_id":2,"rval":0,"type":"burst"})"},
    {"Options", R"({"msg_id":9,"token":5,"param":"burst"})",
     R"({ "rval": 0, "msg_id": 9, "param": "burst", "permission": "settable", "options": ["7 p \/ s", "3 p \/ s"] })",
     R"({"msg_id":9,"rval":0,"param":"burst","permission":"settable","options":["7 p / s","3 p / s"]})"},
    {"ListAll", R"({"msg_id":3,"token":5})",
     R"({ "rval": 0, "msg_id": 3, "param": [ { "burst": "7 p \/ s" }, { "system_mode": "record" } ] })",
     R"({"msg_id":3,"rval":0,"param":[{"burst":"7 p / s"},{"system_mode":"record"}]})"},
    {"ListOne", R"({"msg_id":3,"token":5,"param":"burst"})",
     R"({ "rval": 0, "msg_id": 3, "param": [ { "burst": "settable:7 p \/ s#3 p \/ s" } ] })",
     R"({"msg_id":3,"rval":0,"param":[{"burst":"settable:7 p / s#3 p / s"}]})"},
    {"UnknownId", R"({"msg_id":1025,"token":5})",
     R"({ "rval": -23, "msg_id": 1025 })", R"({"msg_id":1025,"rval":-23})"},
};
// clang-format on

TEST(CameraProtocol, AnswersInTheFirmwaresTextOrCompactly) {
  // The values contain a slash, as in "7 p / s", so the rows show that the firmware's text escapes
  // it and the compact one does not.
  const char* const camera = R"({"format":"tovrin-camera-settings","version":1,"settings":[
      {"name":"burst","value":"7 p / s","permission":"settable","options":["7 p / s","3 p / s"]},
      {"name":"system_mode","value":"record","permission":"settable",
       "options":["capture","record"]}]})";
  for (const StyledExchange& e : kStyled) {
    SCOPED_TRACE(e.name);
    for (const ReplyStyle style : {ReplyStyle::Firmware, ReplyStyle::Compact}) {
      // A fresh state for each style, because Grant and Set change it and the second style would
      // otherwise start from another token or value.
      CameraState state;
      // Has to come before the style is assigned below, or it would no longer test the default.
      EXPECT_EQ(state.replies, ReplyStyle::Firmware) << "the firmware's text by default";
      std::string problem;
      ASSERT_TRUE(parseCameraSettings(camera, state.settings, problem)) << problem;
      state.replies = style;
      state.mode = CameraMode::Record;
      state.token = 5;
      // With token 5 in force the next grant is 6, the number the Grant row expects in both texts.
      state.nextToken = 6;
      const std::optional<Answer> answer = answerTo(e.request, state);
      ASSERT_TRUE(answer.has_value());
      // Compared as whole texts, including the list forms: the firmware puts spaces inside braces
      // but none inside square brackets.
      EXPECT_EQ(answer->text, style == ReplyStyle::Firmware ? e.firmware : e.compact);
    }
  }
  const ReplyStyle firmware = ReplyStyle::Firmware;
  // Notices have no rval, so msg_id comes first in the firmware's text as well.
  EXPECT_EQ(switchNotice(CameraMode::Record, firmware),
            R"({ "msg_id": 7, "type": "switch_to_rec_mode" })");
  EXPECT_EQ(clientDisconnectedNotice(firmware), R"({ "msg_id": 1793 })");
  // Builds a refusal from the id and the code alone, without a CameraState. It has an rval, which
  // again goes first; kSessionTaken is the -3 that a client gets while another holds the session.
  EXPECT_EQ(refusalReply(257, kSessionTaken, firmware), R"({ "rval": -3, "msg_id": 257 })");
  // Each '/' in the path is written as "\/", which a JSON reader turns back into a plain slash, so
  // the client still receives /tmp/a.mp4.
  EXPECT_EQ(notification("video_record_complete", "/tmp/a.mp4", firmware),
            R"({ "msg_id": 7, "type": "video_record_complete", "param": "\/tmp\/a.mp4" })");
}

}  // namespace
}  // namespace tovrin::sim
