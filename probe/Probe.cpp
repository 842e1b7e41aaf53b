#include "probe/Probe.h"

#include <json/value.h>

#include "link/CameraProtocol.h"
#include "probe/ProbeLink.h"
#include "util/JsonSupport.h"

namespace tovrin::probe {

namespace {

// Far above the some 55 settings of a real camera; one request each.
constexpr unsigned kMaxSettings = 1000;

Json::Value request(int msgId, int token) {
  Json::Value message(Json::objectValue);
  message["msg_id"] = msgId;
  message["token"] = token;
  return message;
}

class Session {
 public:
  Session() : runDeadline_(ProbeClock::now() + kProbeWait) {}

  bool run(std::vector<settings::CameraSetting>& settings, std::string& problem) {
    if (!link_.connect(replyDeadline(), problem)) return false;
    const bool done = openSession(problem) && listSettings(settings, problem) &&
                      listAllOptions(settings, problem);
    if (haveToken_) endSession(done);
    return done;
  }

 private:
  ProbeClock::time_point replyDeadline() const {
    const ProbeClock::time_point reply = ProbeClock::now() + kReplyWait;
    return reply < runDeadline_ ? reply : runDeadline_;
  }

  // Whether `reply` may answer `message`: one asking about a setting is not
  // answered by a reply that names another. msg_id 3 answers with a list, which
  // a camera that ignores the name fills with every setting: taken all the same,
  // and read as listing nothing for it.
  static bool answers(const Json::Value& message, const Json::Value& reply) {
    const Json::Value& asked = memberOf(message, "param");
    const Json::Value& named = memberOf(reply, "param");
    return !asked.isString() || named.isNull() || named.isArray() ||
           (named.isString() && named.asString() == asked.asString());
  }

  // Sends `message` and takes its reply, which must carry an integer rval.
  bool ask(const Json::Value& message, const std::string& what, Json::Value& reply, int& rval,
           std::string& problem) {
    const int msgId = memberOf(message, "msg_id").asInt();
    if (!link_.send(message, replyDeadline(), problem)) {
      problem = what + ": " + problem;
      return false;
    }
    const ProbeClock::time_point deadline = replyDeadline();
    do {
      if (!link_.awaitReply(msgId, deadline, reply, problem)) {
        problem = what + ": " + problem;
        return false;
      }
    } while (!answers(message, reply));
    const Json::Value& result = memberOf(reply, "rval");
    if (!result.isIntegral() || !result.isInt()) {
      problem = what + ": the reply has no integer \"rval\"";
      return false;
    }
    rval = result.asInt();
    if (rval == kTokenInvalidRval) {
      problem = what + ": the camera no longer takes the session's token (rval -4)";
      return false;
    }
    return true;
  }

  bool openSession(std::string& problem) {
    Json::Value reply;
    int rval = 0;
    const char* what = "asking for a session (msg_id 257)";
    if (!ask(request(kTokenRequestId, 0), what, reply, rval, problem)) return false;
    if (rval == kRefusedAnotherClientRval) {
      problem = std::string(what) +
                ": refused (rval -3), another client holds the session; close the phone app "
                "or stop the other client and run the probe again";
      return false;
    }
    if (rval != 0) {
      problem = std::string(what) + ": refused (rval " + std::to_string(rval) + ")";
      return false;
    }
    const Json::Value& param = memberOf(reply, "param");
    if (!param.isIntegral() || !param.isInt()) {
      problem = std::string(what) + ": the reply's \"param\" is no integer token";
      return false;
    }
    token_ = param.asInt();
    haveToken_ = true;
    return true;
  }

  bool listSettings(std::vector<settings::CameraSetting>& settings, std::string& problem) {
    Json::Value reply;
    int rval = 0;
    const std::string what = "asking for all settings (msg_id 3)";
    if (!ask(request(kAllSettingsId, token_), what, reply, rval, problem)) return false;
    if (rval != 0) {
      problem = what + ": refused (rval " + std::to_string(rval) + ")";
      return false;
    }
    // A list of one-member objects, {"name": "value"}, in the camera's order.
    const Json::Value& list = memberOf(reply, "param");
    if (!list.isArray()) {
      problem = what + ": the reply's \"param\" is not a list of settings";
      return false;
    }
    if (list.size() > kMaxSettings) {
      problem = what + ": the camera lists " + std::to_string(list.size()) +
                " settings, more than the " + std::to_string(kMaxSettings) + " the probe reads";
      return false;
    }
    // Every entry, in order: a camera may list a setting more than once.
    for (const Json::Value& entry : list) {
      if (!entry.isObject() || entry.size() != 1) {
        problem = what + ": an entry of the list is not one {\"setting\": \"value\"} pair";
        return false;
      }
      settings::CameraSetting setting;
      setting.name = entry.getMemberNames().front();
      const Json::Value& value = memberOf(entry, setting.name);
      if (!value.isString()) {
        problem = what + ": the value of \"" + setting.name + "\" is not a string";
        return false;
      }
      setting.value = value.asString();
      settings.push_back(std::move(setting));
    }
    return true;
  }

  bool listAllOptions(std::vector<settings::CameraSetting>& settings, std::string& problem) {
    for (settings::CameraSetting& setting : settings) {
      if (!listOptions(setting, problem)) return false;
    }
    return true;
  }

  // Asks `msgId` about one setting, named in "param"; `what` says which ask.
  bool askAbout(int msgId, const settings::CameraSetting& setting, const std::string& how,
                std::string& what, Json::Value& reply, int& rval, std::string& problem) {
    Json::Value message = request(msgId, token_);
    message["param"] = setting.name;
    what = "asking for the options of \"" + setting.name + "\" (" + how + ")";
    return ask(message, what, reply, rval, problem);
  }

  bool listOptions(settings::CameraSetting& setting, std::string& problem) {
    std::string what;
    Json::Value reply;
    int rval = 0;
    if (!askAbout(kSettingOptionsId, setting, "msg_id 9", what, reply, rval, problem)) return false;
    // Not every camera answers 9; some list one setting through 3 instead.
    if (rval != 0) return listOptionsOfOne(setting, problem);
    const Json::Value& permission = memberOf(reply, "permission");
    if (permission.isString() && permission.asString() == "readonly") {
      setting.readOnly = true;
    } else if (!permission.isNull() &&
               !(permission.isString() && permission.asString() == "settable")) {
      problem = what + ": \"permission\" is neither \"settable\" nor \"readonly\"";
      return false;
    }
    const Json::Value& options = memberOf(reply, "options");
    // Answered without a list: not "none", which would make every value refused.
    if (options.isNull()) {
      setting.optionsUnknown = !setting.readOnly;
      return true;
    }
    if (!options.isArray()) {
      problem = what + ": \"options\" is not a list";
      return false;
    }
    for (const Json::Value& option : options) {
      if (!option.isString()) {
        problem = what + ": an option is not a string";
        return false;
      }
      setting.options.push_back(option.asString());
    }
    setting.freeText = !setting.readOnly && setting.options.empty();
    return true;
  }

  // msg_id 3 with the setting's name: [{"NAME": "settable:V1#V2"}] or
  // [{"NAME": "readonly"}]. A camera that answers neither leaves the options
  // unknown, which is not read-only: it may well take a value.
  bool listOptionsOfOne(settings::CameraSetting& setting, std::string& problem) {
    std::string what;
    Json::Value reply;
    int rval = 0;
    if (!askAbout(kAllSettingsId, setting, "msg_id 3 with its name", what, reply, rval, problem)) {
      return false;
    }
    const Json::Value& list = memberOf(reply, "param");
    const Json::Value& entry = list.isArray() && list.size() == 1 ? list[0] : Json::Value();
    const Json::Value& listed = memberOf(entry, setting.name);
    if (rval != 0 || !listed.isString()) {
      setting.optionsUnknown = true;
      return true;
    }
    const std::string text = listed.asString();
    const std::string settable = "settable:";
    if (text == "readonly") {
      setting.readOnly = true;
    } else if (text.compare(0, settable.size(), settable) == 0) {
      std::string rest = text.substr(settable.size());
      std::size_t from = 0;
      while (!rest.empty() && from <= rest.size()) {
        const std::size_t hash = rest.find('#', from);
        const std::size_t end = hash == std::string::npos ? rest.size() : hash;
        setting.options.push_back(rest.substr(from, end - from));
        if (hash == std::string::npos) break;
        from = hash + 1;
      }
      setting.freeText = setting.options.empty();
    } else {
      setting.optionsUnknown = true;
    }
    return true;
  }

  // Hands the session back, so that the phone app or the program can take it.
  // After a failure the camera may not be answering, so nothing is waited for.
  void endSession(bool waitForReply) {
    std::string ignored;
    if (!link_.send(request(kSessionEndId, token_), replyDeadline(), ignored) || !waitForReply) {
      return;
    }
    // Its reply is read so that the request is not lost when the connection
    // closes with unread data.
    Json::Value reply;
    link_.awaitReply(kSessionEndId, replyDeadline(), reply, ignored);
  }

  ProbeClock::time_point runDeadline_;
  ProbeLink link_;
  int token_ = 0;
  bool haveToken_ = false;
};

}  // namespace

bool probeCamera(std::vector<settings::CameraSetting>& settings, std::string& problem) {
  std::vector<settings::CameraSetting> read;
  Session session;
  if (!session.run(read, problem)) return false;
  settings = std::move(read);
  return true;
}

}  // namespace tovrin::probe
