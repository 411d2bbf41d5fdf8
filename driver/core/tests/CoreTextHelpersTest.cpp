/*
 * Checks the parsing of numbers from setting texts, the cutting of a text at a separator, and the
 * form of the Windows folder path. Parsing reads the longest decimal prefix, rounds halves away
 * from zero and limits the result to the int32_t range.
 */
#include "CoreTextHelpers.h"

#include <gtest/gtest.h>

#include "StringUtil.h"

namespace {

TEST(CoreTextHelpers, RoundedIntAndTruncation) {
  EXPECT_EQ(StringToRoundedInt(u"12.49"), 12);
  EXPECT_EQ(StringToRoundedInt(u"2.5"), 3);
  EXPECT_EQ(StringToRoundedInt(u"-2.5"), -3);
  EXPECT_EQ(StringToRoundedInt(u"abc"), 0);
  EXPECT_EQ(StringToRoundedInt(u"1e20"), INT32_MAX);
  // Decimal notation only: the longest prefix of sign, digits, point and
  // exponent.
  const struct {
    const char16_t* text;
    int32_t value;
  } decimal[] = {
      {u"0x10", 0}, {u"inf", 0},  {u"-infinity", 0}, {u"nan", 0},   {u"  7.5mm", 8}, {u"+3", 3},
      {u".5", 1},   {u"5.", 5},   {u"1e2", 100},     {u"1e", 1},    {u"2e+x", 2},    {u"-", 0},
      {u".", 0},    {u"", 0},     {u"1.5e1", 15},    {u"12ab", 12},
  };
  for (const auto& c : decimal) EXPECT_EQ(StringToRoundedInt(c.text), c.value) << WideToUtf8(c.text);

  EXPECT_EQ(TruncateAtAnyOf(std::u16string(u"width;mm")), u"width");
  EXPECT_EQ(TruncateAtAnyOf(std::u16string(u"width")), u"width");
  EXPECT_EQ(TruncateAtAnyOf(std::u16string(u";mm")), u"");
}

}  // namespace

namespace {

TEST(CoreTextHelpers, CommaSeparatorAndWindowsFolder) {
  // Locale 0x0407 is German, whose decimal separator is the comma: "2,5" is read as 2.5 and rounds
  // to 3. The variable is process-wide, so it is removed again before other tests parse numbers.
  setenv("TESNAV_LCID", "0x0407", 1);
  EXPECT_EQ(StringToRoundedInt(u"2,5"), 3);
  EXPECT_EQ(StringToRoundedInt(u"-2,5"), -3);
  EXPECT_EQ(StringToRoundedInt(u"0,4"), 0);
  EXPECT_EQ(StringToRoundedInt(u"abc"), 0);
  unsetenv("TESNAV_LCID");

  const std::u16string windows = GetWindowsFolder();
  ASSERT_FALSE(windows.empty());
  EXPECT_NE(windows.back(), u'\\');
}

}  // namespace
