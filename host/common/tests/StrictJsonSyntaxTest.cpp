// The check of strict JSON finds where a text leaves it, and says how, at
// the line and column where it does; strict JSON passes whole, however it is
// laid out.
#include "StrictJsonSyntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the fault's message, or an empty string when the text passes, so one comparison covers
// both the verdict and the wording.
std::string faultOf(const std::string& text, bool whole = true, unsigned nesting = 64) {
  std::string why;
  return strictJsonFault(text.data(), text.data() + text.size(), nesting, whole, why) ? why : "";
}

TEST(StrictJsonSyntax, PassesStrictJson) {
  // Passing here is wider than the bare grammar: a leading byte-order mark, a raw tab inside a
  // string and a repeated key all count as no fault.
  for (const std::string text :
       {"{}", " [ ] ", "{\"a\": [1, -0.5e+3, 0, true, false, null, \"\\u00e9\\n\\\"\"], \"b\": {\"c\": {}}}",
        "\n\t\"text\"\r\n", "-12", "\xef\xbb\xbf{\"after a byte-order mark\": 1}",
        "[\"a raw\ttab\"]", "{\"a\": 1, \"a\": 2}"})
    EXPECT_EQ("", faultOf(text)) << text;
  // With whole false the check ends with the first value, so the tail is not looked at; the same
  // kind of tail is a fault when whole is true.
  EXPECT_EQ("", faultOf("[1] tail", false));
  // Deeper than the nesting given: left to the reader's limit.
  EXPECT_EQ("", faultOf("[[[[1,]]]]", true, 2));
}

TEST(StrictJsonSyntax, TellsWhereAndHowATextLeavesIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[1, 2,]", "line 1, column 6: a comma before a closing bracket"},
      {"{\"a\": 1,\n  }", "line 1, column 8: a comma before a closing bracket"},
      {"{\"a\": 1}\n// a note", "line 2, column 1: a comment (JSON has none)"},
      {"[1 /* inside */]", "line 1, column 4: a comment (JSON has none)"},
      {"{\"a\": 1} {", "line 1, column 10: text after the end of the JSON value"},
      {"[01]", "line 1, column 2: a number not in JSON's form"},
      {"[1.]", "line 1, column 2: a number not in JSON's form"},
      {"[.5]", "line 1, column 2: a number not in JSON's form"},
      {"[+1]", "line 1, column 2: a number not in JSON's form"},
      {"[-]", "line 1, column 2: a number not in JSON's form"},
      {"[1-2]", "line 1, column 2: a number not in JSON's form"},
      {"[1e]", "line 1, column 2: a number not in JSON's form"},
      {"[\"a\\qb\"]", "line 1, column 4: an escape JSON does not have"},
      {"[\"\\u12G4\"]", "line 1, column 3: an escape JSON does not have"},
      {"[\"never closed]", "line 1, column 2: a string that does not end"},
      {"{'a': 1}", "line 1, column 2: expected a key in double quotes"},
      {"{\"a\" 1}", "line 1, column 6: expected ':' after the key"},
      {"[1 2]", "line 1, column 4: expected ',' or ']'"},
      {"{\"a\": 1 \"b\": 2}", "line 1, column 9: expected ',' or '}'"},
      {"[NaN]", "line 1, column 2: expected a value"},
      {"[tru]", "line 1, column 2: expected a value"},
      {"[1,\n\n  ", "line 3, column 3: the text ends where a value belongs"},
      {"{\"a\": [1]", "line 1, column 10: the text ends inside an object"},
      {"", "line 1, column 1: the text ends where a value belongs"},
  };
  for (const auto& [text, told] : cases) EXPECT_EQ(told, faultOf(text)) << text;
}

}  // namespace
