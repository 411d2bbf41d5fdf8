// An export's answer reads into the document the library's own reader makes
// of it, whichever way it is read.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "AnswerJson.h"
#include "tesnav/Paths.h"

namespace {

using tesnav::host::ParseAnswerJson;

// The library's reader with its default settings, as the reference.
bool libraryRead(const std::u16string& text, Json::Value& value) {
  // The library's reader works on bytes, so the UTF-16 text goes to it as UTF-8, while
  // ParseAnswerJson is given the UTF-16 itself.
  std::istringstream in(tesnav::utf8FromUtf16(text));
  std::string errors;
  return Json::parseFromStream(Json::CharReaderBuilder(), in, &value, &errors);
}

TEST(AnswerJson, ReadsEveryAnswerAsTheLibraryReaderDoes) {
  const std::u16string texts[] = {
      uR"({"copies": "2", "items": [{"name": "colorbw", "options": ["color", "bw"], "min": 1, "max": 999}]})",
      uR"([1, -1, 0, -0, 4294967296, -9223372036854775808, 9223372036854775807, 18446744073709551615])",
      uR"([18446744073709551616, -9223372036854775809, 0.1, 1e300, -2.5e-3, 1.7976931348623157e308, 5e-324])",
      u"[1e-400]",
      u"[1e400]",
      uR"({"b": true, "f": false, "n": null, "dup": "first", "dup": "last", "": "empty name"})",
      uR"({"esc": "\t\"\\\/\u00e9\u65e5\ud83d\ude00", "nul": "a\u0000b", "low": "\udc00", "zone": "日本語"})",
      uR"({"a": {"b": {"c": [[[]], {}]}}} trailing)",
      uR"("a string alone")",
      u"7",
      u"{\"a\": 1, // a comment\n \"b\": 2}",  // comments and trailing commas: the library's reader
      uR"({"a": [1, 2,], "b": 3,})",
      u"\uFEFF{\"bom\": 1}",
      uR"({"a": 1.})",
      u"",
      uR"({"a": )",
      uR"({"a": "\q"})",
      u"{\"raw\": \"a\u0001b\"}",
      std::u16string(u"{\"lone\": \"") + char16_t(0xD800) + u"\"}",
      std::u16string(600, u'[') + std::u16string(600, u']'),
      u"{\"long\": \"" + std::u16string(5000, u'\u65e5') + u"\", \"n\": 1}",  // beyond the room on the stack
  };
  for (const std::u16string& text : texts) {
    Json::Value expected, read;
    const bool expectedOk = libraryRead(text, expected);
    // The verdicts are compared for each text, so one the library refuses must be refused here
    // too, and one it takes despite a comment or trailing text must be taken.
    EXPECT_EQ(expectedOk, ParseAnswerJson(text, read)) << tesnav::utf8FromUtf16(text);
    if (expectedOk) {
      // Json::Value's == compares kinds before contents: a 1 kept as a real would not equal a 1
      // kept as an integer.
      EXPECT_EQ(expected, read) << tesnav::utf8FromUtf16(text);
    }
  }
}

// type() tells how a number is stored, not what it would convert to. 9223372036854775808 is 2^63,
// one beyond the largest signed 64-bit integer, so it is kept unsigned; 2.0 stays a real although
// its value is whole.
TEST(AnswerJson, WholeNumbersKeepTheLibrarysKinds) {
  Json::Value read;
  // Asserted rather than expected, since the kinds below mean nothing if the array was not read.
  ASSERT_TRUE(ParseAnswerJson(u"[5, -5, 9223372036854775808, 2.0]", read));
  EXPECT_EQ(Json::intValue, read[0].type());
  EXPECT_EQ(Json::intValue, read[1].type());
  EXPECT_EQ(Json::uintValue, read[2].type());
  EXPECT_EQ(Json::realValue, read[3].type());
}

}  // namespace
