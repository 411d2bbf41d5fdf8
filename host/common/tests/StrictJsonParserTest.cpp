// The quick parser takes plain JSON and gives for it exactly the value the
// library's reader gives (types included); everything else it declines, so
// that the reader decides and tells the fault.
#include "StrictJsonParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The library's reader with the settings the description reading uses.
bool readerParse(const std::string& text, unsigned nesting, bool whole, Json::Value& value) {
  Json::CharReaderBuilder builder;
  builder["stackLimit"] = nesting;
  builder["rejectDupKeys"] = false;
  builder["failIfExtra"] = whole;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string why;
  try {
    return reader->parse(text.data(), text.data() + text.size(), &value, &why);
  } catch (const std::exception&) {
    return false;
  }
}

struct Case {
  std::string text;
  bool taken;
  unsigned nesting = 64;
  bool whole = true;
};

void expectAsTheReader(const Case& c) {
  Json::Value quick, expected;
  const bool taken = parseStrictJson(c.text.data(), c.text.data() + c.text.size(), c.nesting, c.whole, quick);
  EXPECT_EQ(c.taken, taken) << c.text;
  if (!taken) return;
  ASSERT_TRUE(readerParse(c.text, c.nesting, c.whole, expected)) << c.text;
  EXPECT_EQ(expected, quick) << c.text;
  EXPECT_EQ(expected.toStyledString(), quick.toStyledString()) << c.text;
}

TEST(StrictJsonParser, GivesTheReadersValueForPlainJson) {
  const std::vector<Case> cases = {
      {"{}", true},
      {" \t\r\n[ ] \n", true},
      {R"({"a": 1, "b": [true, false, null], "c": {"d": "e"}, "": ""})", true},
      {R"({"a": 1, "a": [2]})", true},
      {"[0, -0, 7, -12, 123456789012345678, -123456789012345678]", true},
      {"[3.5, -0.0, 0.0e7, 1e5, 1E+2, 2.5e-3, 84.030000000000001, 0.1, 149.09999999999999]", true},
      {"[1.7976931348623157e308, 2.2250738585072014e-308, -4.9406564584124654e-300]", true},
      {R"("a\"b\\c\/d\b\f\n\r\t")", true},
      {R"(["\u0041\u00e9\u4e2d\uFFFF", "\u0000x"])", true},
      {R"({"\ud83d\ude00 \uD834\uDD1E": "\ud83d\ude00\n"})", true},
      {"\"raw \xc3\xa9 \x01 bytes\"", true},
      {"[[[1]]]", true, 4},
      {"[1] tail", true, 64, false},
      {"12", true},
      {"\"", false},
      {"\"never closed", false},
      {"[1, 2", false},
      {"{\"a\" 1}", false},
      {"[1 2]", false},
      {"tru", false},
      {"nul", false},
      {"[1] tail", false},
      {"", false},
      {"   ", false},
  };
  for (const Case& c : cases) expectAsTheReader(c);
}

TEST(StrictJsonParser, DeclinesWhatThePlainFormDoesNotHold) {
  // Each of these the reader takes, or refuses with a message of its own.
  const std::vector<Case> cases = {
      {"// a comment\n{}", false},
      {"[1 /* a comment */]", false},
      {"[1] // a comment the reader keeps with the value", false, 64, false},
      {"[1,]", false},
      {"{\"a\": 1,}", false},
      {"\xef\xbb\xbf{}", false},
      {"{'a': 1}", false},
      {"{1: 2}", false},
      {"01", false},
      {"[1.]", false},
      {"[.5]", false},
      {"[+1]", false},
      {"[-]", false},
      {"[1e]", false},
      {"[1.5.2]", false},
      {"[1e400]", false},
      {"[-1e400]", false},
      {"[4e-320]", false},
      {"[1e-400]", false},
      {"[1234567890123456789]", false},
      {"[NaN, Infinity]", false},
      {R"("\ud83d")", false},
      {R"("\ude00\ud83d")", false},
      {R"("\ud83d\u0041")", false},
      {R"("\ud83d\n")", false},
      {R"("\q")", false},
      {R"("\u12G4")", false},
      {"[[[]]]", false, 3},
      {"{\"a\": {\"b\": 1}}", false, 2},
      {"[1]", false, 0},
  };
  for (const Case& c : cases) expectAsTheReader(c);
}

TEST(StrictJsonParser, MembersOfLastingNamesReferToThem) {
  const std::string text = R"({"a": 1, "type": {"a": [2], "typeface": 3}, "b": {"a": "x", "a": "y"}})";
  Json::Value quick, expected;
  ASSERT_TRUE(parseStrictJson(text.data(), text.data() + text.size(), 64, true, quick, {"a", "type"}));
  ASSERT_TRUE(readerParse(text, 64, true, expected));
  EXPECT_EQ(expected, quick);
  // A copy outlives the value it was made from, its names too.
  Json::Value copy = quick;
  quick = Json::Value();
  EXPECT_EQ(expected.toStyledString(), copy.toStyledString());
  EXPECT_EQ("y", copy["b"]["a"].asString());
  EXPECT_TRUE(copy.isMember("type"));
}

TEST(StrictJsonParser, ReadsEveryNumberAsTheReaderDoes) {
  // Numbers as the description writers print them, from the whole range.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-300, 300);
  char text[64];
  for (int i = 0; i < 3000; ++i) {
    const double d = mantissa(random);
    if (i % 3 == 0)
      std::snprintf(text, sizeof text, "%.2f", d * 1e5);
    else
      std::snprintf(text, sizeof text, i % 3 == 1 ? "%.17g" : "%.6e", d * std::pow(10.0, exponent(random)));
    expectAsTheReader({text, true});
  }
}

// Every number the strict form takes is the double nearest its decimal, to
// the bit, as the full reading gives it: short mantissas, which are reckoned
// the quick way, at the edges of that way, and beyond them.
TEST(StrictJsonParser, ReadsEveryNumberToTheNearestDouble) {
  std::mt19937_64 random(51);
  std::vector<std::string> texts = {
      "0.0", "-0.0", "0e5", "-0.000e-3", "0.1", "-0.3", "1.5", "84.030000000000001", "123.456e-20", "1.5e22",
      "1.5e-22", "1e23", "1e-23", "9007199254740992.0", "9007199254740993.0", "-9007199254740991e-22",
      "1234567890123456789.0", "12345678901234567890.0", "0.00000000000000000000000001", "4.35", "2.675e-1",
      "0.1e0001", "1e+0022", "3.0e00000", "7e-00001", "17976931348623157e292", "2.2250738585072014e-308",
      // halfway between two doubles, and next to a power of two
      "9007199254740995.0", "9007199254740993.0", "4503599627370497.5", "0.50000000000000011102230246251565404",
      "84.030000000000001", "149.09999999999999", "0.0010000000000000000208", "1.0000000000000002220446",
  };
  // As the description writers print doubles: 17 digits.
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 20000; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", unit(random) * std::pow(10.0, i % 12 - 4) + (i % 3 ? 0.5 : 0));
    if (std::string(text).find_first_of(".e") != std::string::npos) texts.push_back(text);
  }
  std::uniform_int_distribution<uint64_t> mantissa(0, uint64_t(1) << 54);
  std::uniform_int_distribution<int> scale(-25, 25), digits(0, 17);
  for (int i = 0; i < 20000; ++i) {
    const std::string m = std::to_string(mantissa(random) >> digits(random) * 3);
    const int dot = int(std::min<size_t>(m.size() - 1, size_t(digits(random))));
    texts.push_back(m.substr(0, m.size() - dot) + "." + (dot ? m.substr(m.size() - dot) : "0") + "e" +
                    std::to_string(scale(random)));
  }
  for (const std::string& text : texts) {
    StrictNumber n;
    ASSERT_EQ(text.data() + text.size(), strictNumber(text.data(), text.data() + text.size(), n)) << text;
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_FALSE(n.whole) << text;
    EXPECT_EQ(std::signbit(expected), std::signbit(n.real)) << text;
    EXPECT_EQ(expected, n.real) << text;
  }
}

TEST(StrictJsonParser, ANumberEndsAtTheFirstCharacterThatIsNoDigitWhateverItsByte) {
  // Digits read eight at a time: runs of every length, ended by characters
  // on either side of the digits' bytes, and by bytes whose sum with six
  // carries into the next.
  for (size_t length = 1; length <= 18; ++length)
    for (const char after : {',', ']', ' ', '/', ':', '*', '\x7f', '\xfa', '\xff'}) {
      std::string text;
      for (size_t i = 0; i < length; ++i) text += char('1' + i % 9);
      const int64_t value = std::stoll(text);
      text += after;
      text += "99999999";
      StrictNumber n;
      const char* end = strictNumber(text.data(), text.data() + text.size(), n);
      ASSERT_EQ(end, text.data() + length) << text;
      EXPECT_TRUE(n.whole);
      EXPECT_EQ(n.integer, value) << text;
    }
}

}  // namespace
