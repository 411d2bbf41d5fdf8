#include <gtest/gtest.h>

#include "StringUtil.h"
#include "tesnav/CodePage.h"

namespace {

TEST(CodePages, ThreadAnsiCodePage1252And932) {
  ASSERT_TRUE(tesnav::setThreadCodePage(1252));
  EXPECT_EQ(WideToAnsi(u"caf\u00E9 \u20AC"), "caf\xE9 \x80");
  EXPECT_EQ(AnsiToWide("caf\xE9 \x80"), u"caf\u00E9 \u20AC");
  EXPECT_EQ(WideToAnsi(u"\u3042"), "?");                      // no exact form: the default character
  EXPECT_EQ(WideToAnsi(std::u16string(u"ab\0cd", 5)), "ab");  // up to the first zero
  EXPECT_EQ(AnsiToWide(std::string("ab\0cd", 5)), u"ab");
  EXPECT_EQ(WideToAnsi(u""), "");

  ASSERT_TRUE(tesnav::setThreadCodePage(932));
  EXPECT_EQ(WideToAnsi(u"A\u3042\uFF71"), "A\x82\xA0\xB1");  // hiragana a, half-width a
  EXPECT_EQ(AnsiToWide("A\x82\xA0\xB1"), u"A\u3042\uFF71");

  std::u16string text = u"ab\u3042\u3044";  // 2 + 2 + 2 bytes
  TruncateToAnsiLength(text, 5);
  EXPECT_EQ(text, u"ab\u3042");
  TruncateToAnsiLength(text, 0);
  EXPECT_EQ(text, u"");

  EXPECT_EQ(CodePageToWide(1252, "\x80"), u"\u20AC");
  EXPECT_EQ(WideToCodePage(65001, u"\u00E9"), "\xC3\xA9");
  EXPECT_EQ(WideToCodePage(932, u"\u3042"), "\x82\xA0");
}

}  // namespace

namespace {

TEST(CodePages, FixedPointFollowsTheUserDecimalSeparator) {
  setenv("TESNAV_LCID", "0x0407", 1);  // a locale that writes "," for the decimal point
  EXPECT_EQ(GetDecimalSeparator(), u',');
  EXPECT_EQ(FormatFixedPoint(12345, 2), u"123,45");
  EXPECT_EQ(ParseFixedPoint(u"123,45", 2), 12345);
  EXPECT_EQ(ParseFixedPoint(u"-2,5", 0), -3);
  EXPECT_EQ(ParseFixedPoint(u"1.5", 1), 15);  // "." still reads as the point
  unsetenv("TESNAV_LCID");
  EXPECT_EQ(GetDecimalSeparator(), u'.');
}

}  // namespace
