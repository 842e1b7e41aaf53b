// The camera's service as its clients meet it, with no socket: what goes to
// whom and what the timeline notes, in the order it happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sim/camera/CameraService.h"

namespace tovrin::sim {
namespace {

constexpr char kAsk[] = R"({"msg_id":257,"token":0})";

// A compact-text camera under `reading`, and every step of its service as one
// line: "to 0: TEXT" for a delivery, "refused: TEXT" or "client: TEXT" for a note.
struct ServedCamera {
  explicit ServedCamera(SessionReading reading) {
    camera.replies = ReplyStyle::Compact;
    camera.reading = reading;
  }
  CameraState camera;
  std::vector<std::string> steps;
  CameraService service{
      camera,
      [this](const Delivery& delivery) {
        steps.push_back("to " + std::to_string(delivery.client) + ": " + delivery.text);
      },
      [this](EventKind kind, const std::string& text) {
        steps.push_back(std::string(eventKindName(kind)) + ": " + text);
      }};

  std::vector<std::string> take() { return std::exchange(steps, {}); }
};

ScriptCommand client(ClientAction action, const std::string& text = "") {
  ScriptCommand command;
  command.kind = CommandKind::Client;
  command.client = action;
  command.text = text;
  return command;
}

TEST(CameraService, TheScriptsClientAnswersTheQuestionAndKeepsItsSession) {
  ServedCamera served(SessionReading::Question);
  served.service.playClient(client(ClientAction::Take), 0);
  EXPECT_EQ(served.take(), (std::vector<std::string>{
                               "client: other client takes the session",
                               R"(client: other client got {"msg_id":257,"rval":0,"param":1})"}));
  served.service.receive(kProgramClient, kAsk, 10);
  EXPECT_EQ(served.take(),
            (std::vector<std::string>{
                R"(client: other client got {"msg_id":1793})",
                R"(client: other client sent {"msg_id":1793})", R"(to 0: {"msg_id":257,"rval":-3})",
                std::string("refused: -3, another client holds the session: ") + kAsk}));
  EXPECT_EQ(served.camera.holder, kScriptClient);
}

TEST(CameraService, AQuestionLeftUnansweredPassesTheSessionAfterItsWindow) {
  ServedCamera served(SessionReading::Question);
  served.service.playClient(client(ClientAction::Ignore), 0);
  served.service.playClient(client(ClientAction::Take), 0);
  served.service.receive(kProgramClient, kAsk, 10);
  served.take();
  served.service.expire(10 + kAnswerWindowMs - 1);
  EXPECT_TRUE(served.take().empty());
  served.service.expire(10 + kAnswerWindowMs);
  EXPECT_EQ(served.take(),
            (std::vector<std::string>{R"(to 0: {"msg_id":257,"rval":0,"param":2})"}));
  EXPECT_EQ(served.camera.holder, kProgramClient);
}

TEST(CameraService, AnotherConnectionsRefusalGoesToItWithoutARefusalNote) {
  ServedCamera served(SessionReading::Question);
  served.service.receive(kProgramClient, kAsk, 0);
  served.service.receive(1, kAsk, 5);
  served.service.receive(kProgramClient, R"({"msg_id":1793})", 20);
  EXPECT_EQ(served.take(), (std::vector<std::string>{R"(to 0: {"msg_id":257,"rval":0,"param":1})",
                                                     R"(to 0: {"msg_id":1793})",
                                                     R"(to 1: {"msg_id":257,"rval":-3})"}));
  // Under the refusal reading the asker is refused at once, the holder not asked.
  ServedCamera refusing(SessionReading::Refusal);
  refusing.service.receive(kProgramClient, kAsk, 0);
  refusing.service.receive(1, kAsk, 5);
  EXPECT_EQ(refusing.take(), (std::vector<std::string>{R"(to 0: {"msg_id":257,"rval":0,"param":1})",
                                                       R"(to 1: {"msg_id":257,"rval":-3})"}));
}

TEST(CameraService, TheScriptsClientStampsItsTokenOnWhatItSendsWithoutOne) {
  const struct {
    const char* sent;
    const char* stamped;
  } cases[] = {
      {R"({"msg_id":1,"type":"system_mode"})", R"({"token":1,"msg_id":1,"type":"system_mode"})"},
      {"{ }", R"({"token":1 })"},
      {R"({"msg_id":1,"token":7})", R"({"msg_id":1,"token":7})"},
      {"no object", "no object"},
  };
  for (const auto& c : cases) {
    ServedCamera served(SessionReading::Refusal);
    served.service.playClient(client(ClientAction::Take), 0);
    served.take();
    served.service.playClient(client(ClientAction::Send, c.sent), 0);
    const std::vector<std::string> steps = served.take();
    ASSERT_FALSE(steps.empty()) << c.sent;
    EXPECT_EQ(steps[0], std::string("client: other client sent ") + c.stamped);
  }
  // Not holding the session, it sends the text as it stands.
  ServedCamera served(SessionReading::Refusal);
  served.service.playClient(client(ClientAction::Send, "{ }"), 0);
  EXPECT_EQ(served.take()[0], "client: other client sent { }");
}

}  // namespace
}  // namespace tovrin::sim
