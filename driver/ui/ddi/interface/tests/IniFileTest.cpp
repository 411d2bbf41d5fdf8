/*
 * Pins down how IniFile reads text: which lines count as headers or keys, how names are matched,
 * and what the constructor's options change. The text comes from memory through loadData or from
 * an open file through loadFile, and both return 0 on success. Lookups go through Get, which makes
 * a missing value visible as text.
 */
#include <gtest/gtest.h>

#include "IniFile.h"
#include "tesnav/testing/TempRoot.h"

namespace {

std::u16string Get(const IniFile& ini, const char16_t* section, const char16_t* key) {
  const char16_t* value = ini.getValue(section, key);
  return value ? std::u16string(value) : std::u16string(u"<none>");
}

TEST(IniFile, ParsesHeadersKeysAndValuesAsTheDriverReadsThem) {
  IniFile ini;
  ASSERT_EQ(0, ini.loadData("; top comment\n# second\n\n"
                            "Loose = before\r\n"
                            "[  Name  ] junk\r"
                            "Value = a; x = [y] #z  \n"
                            "SetUserCode=1\n"
                            "setusercode=2\n"
                            "Multi=<<<END\nline\nEND\n"
                            "noequals line\n"
                            "= empty key\n"
                            "[broken\n"
                            "Empty=\n"
                            "[Other]\nKey=v\n"));
  // The comment block at the top ends at the blank line and is kept without its last line break.
  EXPECT_EQ(u"; top comment\n# second", ini.fileComment());
  // Names match without regard to case, and of two equal keys the later wins, so SetUserCode gives
  // 2. Blanks inside the brackets are trimmed from the header but not from the name asked for,
  // hence the last row. Without the multi-line option "<<<END" is an ordinary value.
  const struct {
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;
  } cases[] = {
      {u"", u"loose", u"before"},     {u"name", u"VALUE", u"a; x = [y] #z"}, {u"NAME", u"SetUserCode", u"2"},
      {u"Name", u"Multi", u"<<<END"}, {u"Name", u"line", u"<none>"},         {u"Name", u"Empty", u""},
      {u"Other", u"key", u"v"},       {u"Missing", u"key", u"<none>"},       {u"  Name  ", u"Value", u"<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, Get(ini, c.section, c.key));
  EXPECT_EQ(nullptr, ini.getValue(nullptr, u"Value"));
  EXPECT_EQ(nullptr, ini.getValue(u"Name", nullptr));
}

TEST(IniFile, ByteOrderMarkIsKeptWithoutTheUtf8Option) {
  IniFile ini;
  ASSERT_EQ(0, ini.loadData("\xEF\xBB\xBF[Printer]\nKey=v\n"));
  EXPECT_EQ(nullptr, ini.getValue(u"Printer", u"Key"));
  // The mark stands before the bracket, so the line is no header and Key falls into the section
  // without a name.
  EXPECT_EQ(u"v", Get(ini, u"", u"Key"));

  IniFile utf8(true);
  ASSERT_EQ(0, utf8.loadData("\xEF\xBB\xBF[Printer]\nKey=v\n"));
  EXPECT_EQ(u"v", Get(utf8, u"Printer", u"Key"));
}

TEST(IniFile, OptionsForSeveralValuesAndMultiLineValues) {
  // With these options the first of several values is returned, 1 and not 2, and the closing END
  // matches "<<<end" in spite of its case.
  IniFile ini(false, true, true);
  ASSERT_EQ(0, ini.loadData("[S]\nK=1\nk=2\nM=<<<end\na\nb\nEND\nAfter=x\n"));
  EXPECT_EQ(u"1", Get(ini, u"S", u"K"));
  EXPECT_EQ(u"a\nb", Get(ini, u"S", u"M"));
  EXPECT_EQ(u"x", Get(ini, u"S", u"After"));
}

TEST(IniFile, ReadsAnsiTextFromFilesAndFailsOnEmptyOrMissing) {
  const std::string folder = tesnav::testing::tempFolder("ini");
  // Single bytes above 0x7F: E9 is read as é and E7 as ç.
  tesnav::testing::writeFile(folder + "/a.ini", "[Caf\xE9]\nName=Fran\xE7ois\n");
  tesnav::testing::writeFile(folder + "/empty.ini", "");
  IniFile ini;
  ASSERT_EQ(0, ini.loadFile(std::fopen((folder + "/a.ini").c_str(), "rb")));
  EXPECT_EQ(u"Fran\u00E7ois", Get(ini, u"caf\u00E9", u"name"));

  IniFile empty;
  EXPECT_EQ(-1, empty.loadFile(std::fopen((folder + "/empty.ini").c_str(), "rb")));
  // After a failed load even the section without a name is absent.
  EXPECT_EQ(nullptr, empty.getValue(u"", u""));
  IniFile missing;
  EXPECT_EQ(-3, missing.loadFile(nullptr));
}

}  // namespace
