// Reading a preset into what applying it does: the name logged, the entry each
// LED plays, the messages sent, and each part passed over with why and where.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presets/PresetEffect.h"
#include "tests/support/DrivenController.h"
#include "util/JsonSupport.h"

namespace tovrin {

namespace {

// Where `target` lies in `value`, as member names and indexes joined by '/';
// "." for `value` itself, "?" when it lies nowhere in it.
std::string pathTo(const Json::Value& value, const Json::Value* target, const std::string& path) {
  // Compares addresses, not contents, so that two equal entries in a list are told apart.
  if (&value == target) return path.empty() ? "." : path;
  // A plain value has nothing to search in, so this branch ends here.
  if (!value.isArray() && !value.isObject()) return "?";
  for (auto it = value.begin(); it != value.end(); ++it) {
    // An array's step is the index and an object's the member name, giving paths such as
    // "leds/2/id".
    const std::string step = value.isArray() ? std::to_string(it.index()) : it.name();
    const std::string found = pathTo(*it, target, path.empty() ? step : path + "/" + step);
    // "?" only means this branch was a dead end, so the search moves on to the next sibling; the
    // first hit goes straight back up.
    if (found != "?") return found;
  }
  return "?";
}

// The words are part of the expected texts in decodeCases(), so changing one means changing it
// there too. With no default in the switch, a compiler can warn when a new reason has no words
// yet.
const char* nameOf(PassedOverWhy why) {
  switch (why) {
    case PassedOverWhy::kPresetNotAnObject:
      return "preset not an object";
    case PassedOverWhy::kIgnoredPresetMember:
      return "ignored preset member";
    case PassedOverWhy::kNoName:
      return "no name";
    case PassedOverWhy::kNameNotText:
      return "name not text";
    case PassedOverWhy::kLedsNotAnArray:
      return "leds not an array";
    case PassedOverWhy::kLedEntryNotAnObject:
      return "entry not an object";
    case PassedOverWhy::kIgnoredLedEntryMember:
      return "ignored entry member";
    case PassedOverWhy::kLedMemberMissing:
      return "missing";
    case PassedOverWhy::kUnknownLed:
      return "unknown LED";
    case PassedOverWhy::kPatternNotText:
      return "pattern not text";
    case PassedOverWhy::kNotAStepLength:
      return "not a step length";
    case PassedOverWhy::kLedEntryReplaced:
      return "replaced";
    case PassedOverWhy::kMessagesNotAnArray:
      return "messages not an array";
    case PassedOverWhy::kMessageNotAnObject:
      return "message not an object";
    case PassedOverWhy::kMessageTooDeep:
      return "too deep";
    case PassedOverWhy::kMessageNotUtf8:
      return "not UTF-8";
  }
  return "?";
}

// A passed-over part as "why at PATH #INDEX", then " also", " MEMBER", " by PATH"
// where they apply.
std::string described(const Json::Value& preset, const PassedOver& part) {
  std::string text = std::string(nameOf(part.why)) + " at " + pathTo(preset, part.value, "") +
                     " #" + std::to_string(part.index);
  if (part.sameEntryAsBefore) text += " also";
  if (!part.member.empty()) text += " " + part.member;
  if (part.replacedBy) text += " by " + pathTo(preset, part.replacedBy, "");
  return text;
}

// What plays on each LED as "ID PATTERN MS from PATH #INDEX".
std::vector<std::string> playedOf(const Json::Value& preset, const PresetEffect& effect) {
  std::vector<std::string> played;
  // Goes by the order of the kStatusLeds table, not the order of the entries in the preset.
  for (int led = 0; led < kStatusLedCount; ++led) {
    const PlayedLed& p = effect.leds[led];
    // No entry means the preset gives this LED nothing to play.
    if (!p.entry) continue;
    played.push_back(std::string(kStatusLeds[led].id) + " " + p.pattern + " " +
                     std::to_string(p.stepMs) + " from " + pathTo(preset, p.entry, "") + " #" +
                     std::to_string(p.index));
  }
  return played;
}

// A message object nesting `depth` levels, itself included.
std::string nested(int depth) {
  // The number inside counts as a level of its own, so the loop wraps it depth - 1 times:
  // nested(3) is two objects around the 1. That makes nested(kMessageDepthLimit) the deepest
  // message still sent.
  std::string text = "1";
  for (int level = 1; level < depth; ++level) text = R"({ "a": )" + text + " }";
  return text;
}

struct DecodeCase {
  std::string what;
  std::string preset;
  // "-" differs from "": a null name is shown as empty text, while a missing name or an object
  // isn't shown at all.
  std::string name;  // "-" when the log shows none
  std::vector<std::string> played;
  // A path holds the message's place in the preset's own list, so gaps show where others were
  // passed over.
  std::vector<std::string> sent;  // paths of the messages sent, in order
  // Compared in order as well. Ignored members come in the order JsonCpp keeps them, by the bytes
  // of their names: "Leds" is reported before "extra" though the file has it after.
  std::vector<std::string> passedOver;
};

// In the replacement case, entry 2 replaces entry 0, entry 3 is skipped for its interval of 0 and
// so replaces nothing, and entry 4 replaces entry 2. A step length may be written 100.0 but not
// 100.5. An unknown member such as "colour" is reported but isn't itself a reason to skip the
// entry, so the unknown LED after it has no "also". An id with a zero character after "wifi"
// matches no LED: the whole text is compared, not just the part before the zero.
std::vector<DecodeCase> decodeCases() {
  return {
      {"a preset that is no object plays and sends nothing",
       "[ { \"name\": \"a\" } ]",
       "-",
       {},
       {},
       {"preset not an object at . #0"}},
      {"an empty preset has only no name", "{}", "-", {}, {}, {"no name at . #0"}},
      {"a name that reads as text is shown, one that does not is passed over",
       R"({ "name": 5, "extra": 1, "Leds": [] })",
       "5",
       {},
       {},
       {"ignored preset member at Leds #0 Leds", "ignored preset member at extra #0 extra"}},
      {"null reads as empty text", R"({ "name": null })", "", {}, {}, {}},
      {"an object name shows none",
       R"({ "name": { "a": 1 } })",
       "-",
       {},
       {},
       {"name not text at name #0"}},
      {"leds and messages of the wrong kind",
       R"({ "name": "x", "leds": { "id": "wifi" },
                                                   "messages": "on" })",
       "x",
       {},
       {},
       {"leds not an array at leds #0", "messages not an array at messages #0"}},
      {"each skipped LED entry with all its reasons, the first marked as the one acted on",
       R"({ "name": "x", "leds": [
            5,
            { "id": "wifi" },
            { "id": "green", "pattern": 1, "interval": 100 },
            { "id": "shutter", "pattern": null, "interval": 0 },
            { "id": "Wifi", "pattern": "1", "interval": 100, "colour": "red" },
            { "id": "wifi\u0000", "pattern": "1", "interval": 100 },
            { "id": "redpower", "pattern": "1", "interval": 100.5 } ] })",
       "x",
       {},
       {},
       {"entry not an object at leds/0 #0", "missing at leds/1 #1 pattern",
        "missing at leds/1 #1 also interval", "unknown LED at leds/2/id #2",
        "pattern not text at leds/2/pattern #2 also", "pattern not text at leds/3/pattern #3",
        "not a step length at leds/3/interval #3 also",
        "ignored entry member at leds/4/colour #4 colour", "unknown LED at leds/4/id #4",
        "unknown LED at leds/5/id #5", "not a step length at leds/6/interval #6"}},
      {"the last entry for an LED plays, each earlier one replaced by the next",
       R"({ "name": "x", "leds": [
            { "id": "wifi", "pattern": "1", "interval": 100 },
            { "id": "shutter", "pattern": "10", "interval": 100.0 },
            { "id": "wifi", "pattern": "10", "interval": 7 },
            { "id": "wifi", "pattern": "", "interval": 0 },
            { "id": "wifi", "pattern": "110", "interval": 2147483647 } ] })",
       "x",
       {"shutter 10 100 from leds/1 #1", "wifi 110 2147483647 from leds/4 #4"},
       {},
       {"replaced at leds/0 #0 by leds/2", "not a step length at leds/3/interval #3",
        "replaced at leds/2 #2 by leds/4"}},
      {"messages go out in order but for those not objects, too deep or not UTF-8",
       R"({ "name": "x", "messages": [
            { "msg_id": 2 }, 5, )" +
           nested(kMessageDepthLimit + 1) + ", " + nested(kMessageDepthLimit) + R"(,
            { "msg_id": 2, "param": "\udc00" }, { "msg_id": 2, "token": 3 }, null ] })",
       "x",
       {},
       {"messages/0", "messages/3", "messages/5"},
       {"message not an object at messages/1 #1", "too deep at messages/2 #2",
        "not UTF-8 at messages/4 #4", "message not an object at messages/6 #6"}},
  };
}

TEST(PresetEffect, ReadsWhatAPresetDoesAndWhatItPassesOver) {
  for (const DecodeCase& c : decodeCases()) {
    SCOPED_TRACE(c.what);
    // The effect points into this value, so it has to outlive the effect and stay unchanged while
    // the paths are worked out.
    const Json::Value preset = configFrom(c.preset);
    const PresetEffect effect = decodePreset(preset);
    EXPECT_EQ(effect.isObject, preset.isObject());
    // `named` decides, since an empty name can be a real one.
    EXPECT_EQ(effect.named ? effect.name : "-", c.name);
    EXPECT_EQ(playedOf(preset, effect), c.played);
    std::vector<std::string> sent;
    for (const SentMessage& message : effect.messages) {
      const std::string path = pathTo(preset, message.message, "");
      // The index kept with a message must be its place in the preset's list, not its position
      // among those sent: in the last case 0, 3 and 5 are expected, not 0, 1 and 2.
      EXPECT_EQ(path, "messages/" + std::to_string(message.index));
      sent.push_back(path);
    }
    EXPECT_EQ(sent, c.sent);
    std::vector<std::string> passedOver;
    // Described as text so that a mismatch shows reason, place and index in one readable line.
    for (const PassedOver& part : effect.passedOver) passedOver.push_back(described(preset, part));
    EXPECT_EQ(passedOver, c.passedOver);
  }
}

// Bytes that are not UTF-8, in a value or in a member name, keep a message back;
// the reader takes them raw, so they are set here directly.
TEST(PresetEffect, AMessageHoldingBytesThatAreNotUtf8IsNotSent) {
  Json::Value preset = configFrom(R"({ "name": "x", "messages": [ {}, {}, { "msg_id": 2 } ] })");
  // E9 opens a three-byte sequence in UTF-8, and here nothing follows it. The changes come before
  // decodePreset(), whose result points into this value.
  preset["messages"][0]["param"] = "caf\xe9";
  // The same byte in a member name, with a harmless value, so only a check that covers names can
  // catch it.
  preset["messages"][1]["caf\xe9"] = 1;
  const PresetEffect effect = decodePreset(preset);
  // Stops the test on a wrong count, before the element below is read.
  ASSERT_EQ(effect.messages.size(), 1u);
  // The only message sent still carries index 2, its place in the list, though both before it were
  // held back.
  EXPECT_EQ(effect.messages[0].index, 2u);
  ASSERT_EQ(effect.passedOver.size(), 2u);
  EXPECT_EQ(described(preset, effect.passedOver[0]), "not UTF-8 at messages/0 #0");
  EXPECT_EQ(described(preset, effect.passedOver[1]), "not UTF-8 at messages/1 #1");
}

}  // namespace

}  // namespace tovrin
