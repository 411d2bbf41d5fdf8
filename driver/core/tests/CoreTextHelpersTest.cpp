#include "CoreTextHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(CoreTextHelpers, RoundedIntAndTruncation) {
  EXPECT_EQ(StringToRoundedInt(u"12.49"), 12);
  EXPECT_EQ(StringToRoundedInt(u"2.5"), 3);
  EXPECT_EQ(StringToRoundedInt(u"-2.5"), -3);
  EXPECT_EQ(StringToRoundedInt(u"abc"), 0);
  EXPECT_EQ(StringToRoundedInt(u"1e20"), INT32_MAX);

  EXPECT_EQ(TruncateAtAnyOf(std::u16string(u"width;mm")), u"width");
  EXPECT_EQ(TruncateAtAnyOf(std::u16string(u"width")), u"width");
  EXPECT_EQ(TruncateAtAnyOf(std::u16string(u";mm")), u"");
}

}  // namespace

namespace {

TEST(CoreTextHelpers, CommaSeparatorAndWindowsFolder) {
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
