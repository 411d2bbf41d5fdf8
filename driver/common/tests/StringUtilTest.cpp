/*
 * Pins the results of the text, number, random-id, shared-pointer and regex helpers with literal
 * expected values. The tests share no state. The codec table runs in both directions, so each row
 * is also a round trip, while the parser table checks the value together with the offset where
 * reading stopped. Several rows fix choices a standard converter would make differently, such as
 * encoding surrogate halves one by one.
 */
#include "StringUtil.h"

#include <gtest/gtest.h>

#include <boost/xpressive/regex_error.hpp>

#include "MakeShared.h"
#include "RandomIdGenerator.h"

namespace {

std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

// Surrogates are not joined: U+1F600 is the units D83D DE00, and D83D alone gives ED A0 BD, where
// standard UTF-8 has four bytes for the pair. U+07FF is the last unit that fits two bytes.
TEST(Utf8Codec, EncodesEachUnitByItself) {
  struct Case {
    std::u16string wide;
    std::string utf8;
  } cases[] = {
      {u"A", "A"},
      {std::u16string(1, u'\0'), std::string(1, '\0')},  // zero units are encoded
      {u"\u00E9", bytes({0xC3, 0xA9})},
      {u"\u07FF", bytes({0xDF, 0xBF})},
      {u"\u20AC", bytes({0xE2, 0x82, 0xAC})},
      {u"\U0001F600", bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80})},  // two 3-byte halves
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
    EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
  }
}

// F0 is taken as a three-byte lead, which leaves 0x80 over to start a unit of its own. Bytes
// missing at the end count as zero bits: E2 82 gives (2 << 12) | (2 << 6) = 0x2080.
TEST(Utf8Codec, DecoderReadsFourByteLeadAsThreeByteSequence) {
  const std::u16string wide = Utf8ToWide(bytes({0xF0, 0x9F, 0x98, 0x80}));
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0], static_cast<char16_t>(0x07D8));  // (0 << 12) | (0x1F << 6) | 0x18
  EXPECT_EQ(wide[1], static_cast<char16_t>(0x0000));  // 0x80 as a lead, nothing follows
  // A sequence cut short reads no byte beyond the input.
  EXPECT_EQ(Utf8ToWide(bytes({0xE2, 0x82})), std::u16string(1, char16_t(0x2080)));
  EXPECT_EQ(Utf8ToWide(std::string()), u"");
}

TEST(CaseFolding, OnlyAsciiLettersChange) {
  EXPECT_EQ(ToLowerAscii(u"SYSTEM \u00C9x"), u"system \u00C9x");
  EXPECT_EQ(ToUpperAscii(u"explorer.exe \u00E9"), u"EXPLORER.EXE \u00E9");
  EXPECT_EQ(CompareNoCase(u"Explorer.EXE", u"explorer.exe"), 0);
  EXPECT_LT(CompareNoCase(u"abc", u"ABD"), 0);
  EXPECT_GT(CompareNoCase(u"abcd", u"ABC"), 0);
  EXPECT_FALSE(EqualsNoCase(u"\u00C9", u"\u00E9"));
  EXPECT_TRUE(EqualsNoCase(std::string("Tray1"), std::string("TRAY1")));
}

// With true, SplitString drops an empty last piece but keeps an empty one in the middle. That is
// why empty text gives one empty piece with false and no piece with true.
TEST(TextPieces, SplitJoinTruncateEscape) {
  EXPECT_EQ(SplitString(u"a\\b\\", u"\\", true), (WideStringList{u"a", u"b"}));
  EXPECT_EQ(SplitString(u"a\\b\\", u"\\", false), (WideStringList{u"a", u"b", u""}));
  EXPECT_EQ(SplitString(u"a\\\\b", u"\\", true), (WideStringList{u"a", u"", u"b"}));
  EXPECT_EQ(SplitString(u"", u";", false), (WideStringList{u""}));
  EXPECT_TRUE(SplitString(u"", u";", true).empty());
  EXPECT_EQ(SplitString(u"a::b", u"::", true), (WideStringList{u"a", u"b"}));
  EXPECT_EQ(SplitString(u"ab", u"", true), (WideStringList{u"ab"}));  // no endless loop

  EXPECT_EQ(JoinStrings({u"a", u"", u"b"}, u", "), u"a, , b");
  EXPECT_EQ(JoinStrings({}, u","), u"");

  // The second argument is a set, not a sequence: the cut falls at '?', the first of either in the
  // text, though '#' is listed first.
  EXPECT_EQ(TruncateAtAnyOf(u"name?x#y", u"#?"), u"name");
  EXPECT_EQ(TruncateAtAnyOf(u"name", u"#?"), u"name");

  EXPECT_EQ(EscapeFileName(u"a:b?c"), u"a_3Ab_3Fc");
  EXPECT_EQ(EscapeFileName(u"\t\"*/:<>?\\|_."), u"_09_22_2A_2F_3A_3C_3E_3F_5C_7C_.");
  EXPECT_EQ(EscapeFileName(u".."), u"_2E_2E");  // never the parent folder
  EXPECT_EQ(EscapeFileName(u"a..b"), u"a..b");
  EXPECT_EQ(BackslashToSlash(u"C:\\a\\b"), u"C:/a/b");
  EXPECT_EQ(WideFromBuffer(u"ab\0cd", 5), u"ab");
  EXPECT_EQ(WideFromBuffer(u"abcd", 3), u"abc");
}

// The end offset counts skipped blanks and the sign, so two blanks and 42 end at 4. Without a
// digit both value and end are 0, even after a sign. A number out of range is clamped yet read to
// its last digit, so a minus and twenty nines end at 21. Base 0 takes the base from the prefix:
// 017 is 1 * 8 + 7 = 15.
TEST(NumberParsing, WindowsLongSemantics) {
  struct Case {
    const char16_t* text;
    int base;
    int32_t value;
    size_t end;
  } cases[] = {
      {u"  42abc", 10, 42, 4},
      {u"-17", 10, -17, 3},
      {u"+8", 10, 8, 2},
      {u"abc", 10, 0, 0},
      {u"", 10, 0, 0},
      {u"-", 10, 0, 0},
      {u"2147483647", 10, INT32_MAX, 10},
      {u"2147483648", 10, INT32_MAX, 10},  // clamps, never a 64-bit value cut
      {u"-2147483648", 10, INT32_MIN, 11},
      {u"-99999999999999999999", 10, INT32_MIN, 21},
      {u"0x1F", 16, 31, 4},
      {u"0x1F", 0, 31, 4},
      {u"017", 0, 15, 3},
      {u"0xg", 16, 0, 1},  // "0" read, the x cannot continue it
      {u"zz", 36, 1295, 2},
  };
  for (const auto& c : cases) {
    // No row expects 99, so a parse that leaves the offset unset fails.
    size_t end = 99;
    EXPECT_EQ(ParseLong(std::u16string(c.text), &end, c.base), c.value) << WideToUtf8(c.text);
    EXPECT_EQ(end, c.end) << WideToUtf8(c.text);
  }
  EXPECT_EQ(ParseLong(std::string("12 13")), 12);
  EXPECT_EQ(ParseInt(u"99999999999"), INT32_MAX);
  // Here the minus wraps modulo 2^32, while the next line reaches the same value by clamping.
  EXPECT_EQ(ParseULong(u"-1"), 0xFFFFFFFFu);
  EXPECT_EQ(ParseULong(u"4294967296"), 0xFFFFFFFFu);
  EXPECT_EQ(ParseULong(u"4294967295"), 0xFFFFFFFFu);
  EXPECT_EQ(ParseInt64(u"-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(ParseInt64(u"9223372036854775808"), INT64_MAX);

  size_t end = 0;
  EXPECT_DOUBLE_EQ(ParseDouble(u" 12.5e1x", &end), 125.0);
  EXPECT_EQ(end, 7u);
  EXPECT_DOUBLE_EQ(ParseDouble(u"abc"), 0.0);
  EXPECT_DOUBLE_EQ(ParseDouble(u"1,5"), 1.0);  // "." is the only decimal point here
}

TEST(NumberFormatting, FixedPointBase36AndDates) {
  EXPECT_EQ(FormatFixedPoint(12345, 2), u"123.45");
  EXPECT_EQ(FormatFixedPoint(-5, 0), u"-5");
  EXPECT_EQ(FormatFixedPoint(-5, 1), u"-0.5");
  EXPECT_EQ(FormatFixedPoint(7, 3), u"0.007");
  EXPECT_EQ(ParseFixedPoint(u"123.45", 2), 12345);
  // Halves round away from zero on both sides.
  EXPECT_EQ(ParseFixedPoint(u"-2.5", 0), -3);
  EXPECT_EQ(ParseFixedPoint(u"2.5", 0), 3);
  EXPECT_EQ(ParseFixedPoint(u"abc", 2), 0);
  EXPECT_EQ(ParseFixedPoint(u"1e12", 0), INT32_MAX);  // clamped, not undefined
  EXPECT_EQ(ParseFixedPoint(u"-1e12", 0), INT32_MIN);
  EXPECT_EQ(ParseFixedPoint(u"1", 0xFFFFFFFFu), INT32_MAX);  // a wrapped negative count ends early
  EXPECT_EQ(ParseFixedPoint(u"0", 0xFFFFFFFFu), 0);
  EXPECT_LE(FormatFixedPoint(1, 0xFFFFFFFFu).size(), 66u);

  EXPECT_EQ(ToBase36(0), u"");
  EXPECT_EQ(ToBase36(35), u"z");
  EXPECT_EQ(ToBase36(36), u"10");
  EXPECT_EQ(ToBase36(4294967295u), u"1z141z3");
  EXPECT_EQ(ToBase36(2176782335u), u"zzzzzz");

  FileDateTime t;
  t.year = 2010, t.month = 9, t.day = 5, t.hour = 7, t.minute = 3, t.second = 8;
  EXPECT_EQ(FormatDateTime(t), u"2010-09-05 07:03:08");
  // A short year is padded with a blank, the other fields with zeros.
  t.year = 999;
  EXPECT_EQ(FormatDateTime(t), u" 999-09-05 07:03:08");

  EXPECT_EQ(FormatHex(0xC0000005u), u"c0000005");
  EXPECT_EQ(FormatHex(0xAB, 4, true), u"00AB");
  EXPECT_EQ(FormatWide("%d/%s", -3, "x"), u"-3/x");
}

// The ids are random, so up to two equal neighbours are tolerated; a generator stuck on one id
// would give 199.
TEST(RandomIds, NonEmptyBase36OfAtMostSixCharacters) {
  RandomIdGenerator generator;
  std::u16string previous;
  int repeats = 0;
  for (int i = 0; i < 200; ++i) {
    const std::u16string id = generator.generate();
    ASSERT_FALSE(id.empty());
    ASSERT_LE(id.size(), 6u);
    for (char16_t c : id) ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'));
    repeats += id == previous;
    previous = id;
  }
  EXPECT_LT(repeats, 3);
}

TEST(MakeShared, NullRaisesBadAllocation) {
  try {
    makeShared<int>(nullptr);
    FAIL();
  } catch (const std::bad_alloc& e) {
    EXPECT_STREQ(e.what(), "Bad Allocation");
  }
  EXPECT_EQ(*makeShared(new int(4)), 4);
}

TEST(Regex, WholeMatchGroupsAndReplace) {
  EXPECT_TRUE(RegexMatch(u"DI::SetValue", u"DI::Set.*"));
  EXPECT_FALSE(RegexMatch(u"xDI::Set", u"DI::Set.*"));  // whole text only
  EXPECT_FALSE(RegexMatch(u"abc", u""));
  EXPECT_TRUE(RegexMatch(std::u16string(u"ab\0zz", 5), u"ab"));  // up to the first zero
  EXPECT_TRUE(RegexMatch(u"\u00E9t\u00E9", u"[\u00E0-\u00FF]t.$"));

  WideStringList groups;
  ASSERT_TRUE(
      RegexMatchGroups(u"local:gui/shortcut/abc?path=.x", u"^local:(?:(.+)/)?([^/^?]+)(?:[?]path=(.+))?$", groups));
  EXPECT_EQ(groups, (WideStringList{u"local:gui/shortcut/abc?path=.x", u"gui/shortcut", u"abc", u".x"}));
  // The same vector is passed again, so the old groups must be replaced. Optional groups that
  // match nothing stay as empty entries, which keeps the name at index 2 and the path at index 3.
  ASSERT_TRUE(RegexMatchGroups(u"local:abc", u"^local:(?:(.+)/)?([^/^?]+)(?:[?]path=(.+))?$", groups));
  EXPECT_EQ(groups[1], u"");
  EXPECT_EQ(groups[3], u"");

  EXPECT_EQ(RegexReplace(u"a1b22c", u"([0-9]+)", u"<$1>"), u"a<1>b<22>c");
  // A malformed pattern throws and does not count as a mismatch.
  EXPECT_THROW(RegexMatch(u"x", u"(unclosed"), boost::xpressive::regex_error);
}

}  // namespace
