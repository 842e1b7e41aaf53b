#include "tools/check/MessageChecks.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "link/CameraProtocol.h"
#include "tools/check/ProgramRules.h"
#include "tools/check/ShownText.h"
#include "tools/check/TextOutline.h"
#include "util/JsonSupport.h"
#include "util/Utf8.h"

namespace tovrin::check {

namespace {

std::string hexByte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", byte);
  return text;
}

// Which encoding text that is not UTF-8 was most likely saved in, from the bytes
// at its first bad one.
std::string likelyEncoding(const std::string& text, std::size_t at) {
  const unsigned char byte = static_cast<unsigned char>(text[at]);
  const unsigned char next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
  if (byte == 0xED && next >= 0xA0 && next <= 0xBF) {
    return "UTF-8 with each half of a surrogate pair encoded alone (CESU-8)";
  }
  if (byte == 0xC0 || byte == 0xC1) return "modified UTF-8, which writes NUL as 0xc0 0x80";
  if (byte >= 0x80 && byte <= 0x9F) return "Windows-1252";
  return "Latin-1 (ISO 8859-1) or Windows-1252";
}

// The checks of the messages in one file, whose text `text` is.
class MessageChecker {
 public:
  MessageChecker(const std::string& text, std::vector<Finding>& findings)
      : text(text), findings(findings) {}

  void checkSentMessage(const Json::Value& message) {
    const std::string mode = modeSet(message);
    if (!mode.empty()) {
      warning(memberOf(message, "param"),
              "this message sets system_mode to " + quoted(mode) +
                  ": some cameras then send the switch notification as for the mode switch, "
                  "so it acts as a switch to " +
                  mode + " (a click, and the current preset of " + quoted(mode) + " applied)");
    }
    checkMessageId(message);
    checkNumbersSent(message, &message);
    checkEscapesSent(message);
    if (message.isMember("token")) {
      warning(memberOf(message, "token"),
              "message has its own \"token\": it is sent unchanged, with that token "
              "instead of the session's");
    }
  }

  void reportNotUtf8(const Json::Value& message) {
    const std::ptrdiff_t start = message.getOffsetStart();
    const std::ptrdiff_t limit = message.getOffsetLimit();
    const std::string raw =
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(limit - start));
    const std::size_t bad = firstNonUtf8Byte(raw);
    if (bad == std::string::npos) {
      // Bytes the reader made of an escape, such as a lone "\udc00".
      error(message,
            "message not sent: an escape in it makes text that is not UTF-8 (a lone "
            "surrogate), which would reach the camera altered");
      return;
    }
    findings.push_back(
        Finding{start + static_cast<std::ptrdiff_t>(bad), Severity::kError,
                "message not sent: byte " + hexByte(static_cast<unsigned char>(raw[bad])) +
                    " is not UTF-8; the text looks like " + likelyEncoding(raw, bad) +
                    ". The program skips a message with such text, which would "
                    "reach the camera altered: save the file as UTF-8"});
  }

  // A capture preset that sets record and a record preset that sets capture:
  // on a camera that notifies such a change as a switch, each applies the other.
  void checkModePingPong(const Json::Value& root) {
    const std::vector<const Json::Value*> toRecord = modeSetters(root, "capture", "record");
    const std::vector<const Json::Value*> toCapture = modeSetters(root, "record", "capture");
    for (std::size_t i = 0; i < toRecord.size(); ++i) {
      for (std::size_t j = 0; j < toCapture.size(); ++j) {
        if (!toRecord[i] || !toCapture[j]) continue;
        error(*toRecord[i], "preset " + std::to_string(i) +
                                " of \"capture\" sets record and preset " + std::to_string(j) +
                                " of \"record\" sets capture: on a camera that notifies the "
                                "change as a switch, once both are current each applies the "
                                "other, and the camera switches back and forth for ever");
      }
    }
  }

 private:
  const std::string& text;  // what the reader was given; offsets are into it
  std::vector<Finding>& findings;

  // The raw text of a scalar, as written in the file.
  std::string written(const Json::Value& value) const {
    const std::ptrdiff_t start = value.getOffsetStart();
    const std::ptrdiff_t limit = value.getOffsetLimit();
    if (start < 0 || limit < start || static_cast<std::size_t>(limit) > text.size()) return "";
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(limit - start));
  }

  void error(const Json::Value& at, const std::string& message) {
    findings.push_back(findingAt(at, Severity::kError, message));
  }

  void warning(const Json::Value& at, const std::string& message) {
    findings.push_back(findingAt(at, Severity::kWarning, message));
  }

  void checkMessageId(const Json::Value& message) {
    const Json::Value& msgId = memberOf(message, "msg_id");
    if (msgId.type() == Json::realValue) {
      // Written with a fraction or an exponent, or an integer beyond 64 bits.
      const std::string asWritten = written(msgId);
      const bool integerText = asWritten.find_first_of(".eE") == std::string::npos;
      warning(msgId, "\"msg_id\" " + asWritten +
                         (integerText ? " is beyond the 64-bit integers the program reads, so "
                                        "it is read as a real number"
                                      : " is a real number, not an integer") +
                         ": it is sent as " + writtenForm(msgId) +
                         ", and a camera may not take that for a command number");
    }
    // The camera takes the last "msg_id" it is sent, and a name cut to it at a NUL
    // goes out after the message's own: it is that one's to say what happens
    // (checkNamesSent).
    const std::vector<std::string> names = message.getMemberNames();
    if (std::any_of(names.begin(), names.end(), [](const std::string& name) {
          return name != "msg_id" && name.substr(0, name.find('\0')) == "msg_id";
        })) {
      return;
    }
    if (msgId.type() != Json::realValue && !isMessageId(msgId)) {
      const Json::Value& at = message.isMember("msg_id") ? msgId : message;
      warning(at,
              "message has no integer \"msg_id\": it is sent as it is and the camera "
              "cannot act on it");
    }
    const std::string effect = ownReplyEffect(message);
    if (!effect.empty()) {
      warning(msgId, "the camera's reply to this message carries its msg_id " +
                         std::to_string(msgId.asLargestInt()) + ", and " + effect);
    }
  }

  // Numbers that go out in another form than they are written in. A real
  // "msg_id" has its own warning, odd spellings theirs (CheckConfig.cpp).
  void checkNumbersSent(const Json::Value& value, const Json::Value* message) {
    if (value.isArray() || value.isObject()) {
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (message && it.name() == "msg_id" && it->type() == Json::realValue) continue;
        checkNumbersSent(*it, nullptr);
      }
      if (value.isObject()) checkNamesSent(value, message);
      return;
    }
    if (!value.isNumeric()) return;
    const std::string asWritten = written(value);
    const std::string sent = writtenForm(value);
    if (asWritten.empty() || asWritten == sent || !numberSpellingProblem(asWritten).empty()) return;
    std::string why;
    if (value.type() == Json::realValue) {
      why = asWritten.find_first_of(".eE") == std::string::npos
                ? ": an integer beyond 64 bits is read as a real number"
                : ": the program keeps a number with a fraction or exponent as the nearest "
                  "binary real and writes it with up to 17 digits";
    }
    warning(value, "number " + asWritten + " is sent as " + sent + why);
  }

  // The writer cuts a member name at a NUL. `message` is the object when it is a
  // message itself, whose "token" and "msg_id" the camera acts on.
  void checkNamesSent(const Json::Value& object, const Json::Value* message) {
    const std::vector<std::string> names = object.getMemberNames();
    for (const std::string& name : names) {
      const std::size_t nul = name.find('\0');
      if (nul == std::string::npos) continue;
      const std::string cut = name.substr(0, nul);
      const auto sentAs = [&](const std::string& other) {
        return other.substr(0, other.find('\0')) == cut;
      };
      const bool clash = std::count_if(names.begin(), names.end(), sentAs) > 1;
      // The names go out in this order, so the camera, which keeps the last of
      // a repeated member, keeps the last one cut to this name.
      const auto lastSentAs = std::find_if(names.rbegin(), names.rend(), sentAs);
      const bool last = lastSentAs != names.rend() && *lastSentAs == name;
      std::string what = "member name " + quoted(name) + " holds a NUL: it is sent cut there, as " +
                         quoted(cut) +
                         (clash ? ", a name another member of this object is sent with too" : "");
      if (message && cut == "token") {
        if (!message->isMember("token")) {
          what += ", beside the session's \"token\", which the program adds";
        }
        if (last) {
          what +=
              ": the camera takes the last \"token\", this one, answers -4 (token invalid), "
              "and the program ends the session";
        }
      } else if (message && cut == "msg_id" && last) {
        what += ": the camera takes the last \"msg_id\", this one";
        Json::Value asTaken = *message;
        asTaken["msg_id"] = memberOf(object, name);
        const std::string effect = ownReplyEffect(asTaken);
        what += effect.empty()
                    ? ": it acts on " + describeValue(memberOf(object, name))
                    : ", so its reply carries msg_id " +
                          std::to_string(asTaken["msg_id"].asLargestInt()) + ", and " + effect;
      }
      warning(memberOf(object, name), what);
    }
  }

  // The writer sends the joined character as the pair of escapes that spells it.
  void checkEscapesSent(const Json::Value& message) {
    const std::ptrdiff_t start = message.getOffsetStart();
    const std::ptrdiff_t limit = message.getOffsetLimit();
    if (start < 0 || limit < start) return;
    for (const JoinedSurrogateEscapes& pair : findJoinedSurrogateEscapes(
             text, static_cast<std::size_t>(start), static_cast<std::size_t>(limit))) {
      const unsigned long above = pair.joined - 0x10000;
      char joined[16];
      std::snprintf(joined, sizeof joined, "U+%04lX", pair.joined);
      char sent[32];
      std::snprintf(sent, sizeof sent, "\\u%04lx\\u%04lx", 0xD800 + (above >> 10),
                    0xDC00 + (above & 0x3FF));
      findings.push_back(Finding{pair.offset, Severity::kWarning,
                                 "escapes " + pair.written +
                                     " are no surrogate pair: the program joins them into one "
                                     "character, " +
                                     joined + ", and sends it as " + sent});
    }
  }

  // The mode a setting change sets system_mode to ("capture", "record"), or "".
  static std::string modeSet(const Json::Value& message) {
    if (!message.isObject()) return "";
    const Json::Value& msgId = memberOf(message, "msg_id");
    const Json::Value& type = memberOf(message, "type");
    const Json::Value& param = memberOf(message, "param");
    if (!isMessageId(msgId) || !msgId.isInt64() || msgId.asInt64() != kSetSettingId ||
        !type.isString() || type.asString() != "system_mode" || !param.isString()) {
      return "";
    }
    const std::string mode = param.asString();
    return mode == "capture" || mode == "record" ? mode : "";
  }

  // The first message of each preset of `mode` that sets system_mode, by preset.
  static std::vector<const Json::Value*> modeSetters(const Json::Value& root,
                                                     const std::string& mode,
                                                     const std::string& to) {
    std::vector<const Json::Value*> setters;
    const Json::Value& presets = memberOf(memberOf(root, mode), "modes");
    if (!presets.isArray()) return setters;
    for (const Json::Value& preset : presets) {
      const Json::Value* found = nullptr;
      const Json::Value& messages = memberOf(preset, "messages");
      if (messages.isArray()) {
        for (const Json::Value& message : messages) {
          if (!found && modeSet(message) == to) found = &message;
        }
      }
      setters.push_back(found);
    }
    return setters;
  }
};

}  // namespace

void checkSentMessage(const std::string& text, const Json::Value& message,
                      std::vector<Finding>& findings) {
  MessageChecker(text, findings).checkSentMessage(message);
}

void reportNotUtf8(const std::string& text, const Json::Value& message,
                   std::vector<Finding>& findings) {
  MessageChecker(text, findings).reportNotUtf8(message);
}

void checkModePingPong(const std::string& text, const Json::Value& root,
                       std::vector<Finding>& findings) {
  MessageChecker(text, findings).checkModePingPong(root);
}

}  // namespace tovrin::check
