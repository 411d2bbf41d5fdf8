#include "JsonStringMembers.h"

#include <gtest/gtest.h>

#include "JsonHelper.h"

namespace {

using Members = std::vector<std::pair<std::u16string, std::u16string>>;

// What the full parse gives for a text, when it gives an object.
bool parsedMembers(const std::string& text, Members& members) {
  Json::Value root;
  std::string errors;
  if (!JsonParseText(JsonTextFromBytes({text.begin(), text.end()}), root, errors) || !root.isObject()) return false;
  members = JsonGetMemberStrings(root);
  return true;
}

TEST(JsonStringMembers, ATableOfStringsReadsAsTheFullParseReadsIt) {
  const std::string texts[] = {
      "{}",
      R"({"b": "2", "a": "1", "c|d": "3"})",
      R"({"k": "first", "j": "x", "k": "last"})",                      // the last of a repeated name
      R"({"esc": "tab\t quote\" back\\ slash\/ \u00e9 \u65e5", "nul": "a\u0000b"})",
      R"({"pair": "\ud83d\ude00", "low": "\udc00"})",                 // a pair, a lone low half
      R"({"a": "1", "b": "2"} trailing words)",
      "{\"\xc3\xa9t\xc3\xa9\": \"summer\", \"Z\": \"\xe6\x97\xa5\"}",  // UTF-8 names, byte order
      std::string("{\"a\": \"1\"}\0{\"b\": 2}", 20),                  // the text ends at a zero byte
  };
  for (const std::string& text : texts) {
    Members expected, read;
    ASSERT_TRUE(parsedMembers(text, expected)) << text;
    ASSERT_TRUE(JsonReadStringMembers(text, read)) << text;
    EXPECT_EQ(expected, read) << text;
  }
}

TEST(JsonStringMembers, AnyOtherTextIsLeftToTheFullParse) {
  const std::string texts[] = {
      "",
      "[\"a\"]",
      "\"a\"",
      R"({"n": 1})",
      R"({"o": {"x": "y"}})",
      R"({"l": ["x"]})",
      R"({"t": true, "s": "x"})",
      R"({"a": "1",})",
      R"({"a": "1")",
      R"({"bad": "\q"})",
      "{\"raw\": \"a\tb\"}",        // a control character in a string
      "{\"\xff\": \"not UTF-8\"}",  // a name that does not convert back
      "\xef\xbb\xbf{\"a\": \"1\"}",
      "// wording\n{\"a\": \"1\"}",
      "{\"a\" /* where the full parse refuses it */ : \"1\"}",
  };
  for (const std::string& text : texts) {
    Members read = {{u"kept", u"as it was"}};
    EXPECT_FALSE(JsonReadStringMembers(text, read)) << text;
    EXPECT_EQ((Members{{u"kept", u"as it was"}}), read) << text;
  }
}

}  // namespace
