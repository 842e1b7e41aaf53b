// The configuration parser against JsonCpp's classic reader: the same result for
// every text the reader can take, and a refusal instead of the reader's exception
// for a text nested past its limit.

#include <gtest/gtest.h>
#include <json/reader.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "util/JsonSupport.h"

namespace tovrin {

namespace {

struct Text {
  std::string what;
  std::string json;
};

std::string repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string nestedArrays(int depth, const std::string& inner) {
  return repeat("[", depth) + inner + repeat("]", depth);
}

std::string shortened(const std::string& text) {
  return text.size() > 60 ? text.substr(0, 30) + " ... " + text.substr(text.size() - 30) : text;
}

// Parses `text` with the program's parser and with the reader itself, and expects
// the same outcome, except that the parser refuses, without throwing, where the
// reader would throw.
void expectReaderOutcome(const Text& text) {
  SCOPED_TRACE(text.what + ": " + shortened(text.json));
  const char* begin = text.json.data();
  const char* end = begin + text.json.size();
  Json::Reader reader;
  Json::Value readerValue;
  bool readerThrew = false;
  bool readerLoaded = false;
  try {
    readerLoaded = reader.parse(begin, end, readerValue, true);
  } catch (const std::exception&) {
    readerThrew = true;
  }

  Json::Value parsed;
  bool loaded = true;
  EXPECT_NO_THROW(loaded = parseJson(begin, end, parsed));
  if (readerThrew) {
    EXPECT_FALSE(loaded) << "the reader throws on this text";
    EXPECT_TRUE(parsed.isNull());
  } else {
    EXPECT_EQ(loaded, readerLoaded);
    // Compared as text, comments included, since that is what the log shows.
    const std::string expected = styledForm(readerValue);
    const std::string got = styledForm(parsed);
    EXPECT_TRUE(got == expected) << "the reader gives " << shortened(expected) << "\nnot "
                                 << shortened(got);
  }
}

TEST(ReaderDepth, ParserNeverThrowsAndRefusesJustWhereTheReaderWould) {
  std::vector<Text> texts;
  for (int depth = 997; depth <= 1003; ++depth) {
    const std::string d = " " + std::to_string(depth) + " deep";
    texts.push_back({"empty arrays" + d, nestedArrays(depth, "")});
    texts.push_back({"arrays around a number" + d, nestedArrays(depth, "1")});
    texts.push_back({"brackets in a string" + d, nestedArrays(depth, R"("[[[[")")});
    texts.push_back({"an escaped quote" + d, nestedArrays(depth, R"("\"[[", 2)")});
    texts.push_back({"objects" + d, repeat(R"({"a":)", depth) + "null" + repeat("}", depth)});
    texts.push_back(
        {"objects around {}" + d, repeat(R"({"a":)", depth) + "{}" + repeat("}", depth)});
    texts.push_back({"arrays and objects" + d,
                     repeat(R"([{"a":)", depth / 2) + "[]" + repeat("}]", depth / 2)});
    texts.push_back(
        {"brackets in comments" + d, repeat("[ /* [[ */ ", depth) + repeat("] // ]]\n", depth)});
    // The reader takes "[ /* */ ]" for an array with a value to read, not an empty one.
    texts.push_back({"a block comment in the innermost array" + d, nestedArrays(depth, "/* */")});
    texts.push_back({"a line comment in the innermost array" + d, nestedArrays(depth, "// ]\n")});
    // Wide as well as deep: the limit is on open containers, not on values read.
    texts.push_back({"siblings at the bottom" + d,
                     repeat("[", depth - 1) + "[1],[2],[3]" + repeat("]", depth - 1)});
  }
  texts.push_back({"5000 arrays", nestedArrays(5000, "")});
  texts.push_back({"5000 open objects", repeat(R"({"a":)", 5000)});
  for (const Text& text : texts) expectReaderOutcome(text);
}

TEST(ReaderDepth, OnlyTheFirstValueUpToItsFirstErrorCounts) {
  const std::string deep = repeat("[", 5000);
  const Text texts[] = {
      // The reader stops after the first value and never reads what follows.
      {"an array before deep text", "[] " + deep},
      {"a number before deep text", "42 " + deep},
      {"a string before deep text", R"("text" )" + deep},
      {"true before deep objects", "true " + repeat("{", 5000)},
      // A syntax error before the limit is an ordinary failure with a partial value.
      {"a syntax error before deep text", "[[x " + deep},
      {"a syntax error in a preset list", R"({"record": {"modes": [ x )" + deep},
  };
  for (const Text& text : texts) expectReaderOutcome(text);
}

}  // namespace

}  // namespace tovrin
