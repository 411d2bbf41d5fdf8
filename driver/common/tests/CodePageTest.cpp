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

// ASCII text takes a short way through both conversions: it must give what
// the code page itself gives, in every ANSI code page.
TEST(CodePages, AsciiTextConvertsAsEveryAnsiCodePageConvertsIt) {
  std::u16string wide;
  std::string bytes;
  for (char16_t unit = 1; unit < 0x80; ++unit) {
    wide += unit;
    bytes += static_cast<char>(unit);
  }
  const uint32_t before = tesnav::threadCodePage();
  for (uint32_t codePage : {874u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u,
                            1258u, 437u, 850u, 20127u, 28591u, 51936u, 51949u}) {
    ASSERT_TRUE(tesnav::setThreadCodePage(codePage)) << codePage;
    EXPECT_EQ(WideToAnsi(wide), bytes) << codePage;
    EXPECT_EQ(AnsiToWide(bytes), wide) << codePage;
    EXPECT_EQ(WideToAnsi(wide + u'\0' + u"x"), bytes) << codePage;
    EXPECT_EQ(AnsiToWide(bytes + '\0' + "x"), wide) << codePage;
    EXPECT_EQ(WideToAnsi(wide), WideToCodePage(codePage, wide)) << codePage;
    // 1258 composes: the code page's own decoder holds the last character
    // back for a combining mark that may follow.
    if (codePage != 1258) {
      EXPECT_EQ(AnsiToWide(bytes), CodePageToWide(codePage, bytes)) << codePage;
    }
  }
  ASSERT_TRUE(tesnav::setThreadCodePage(before));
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
