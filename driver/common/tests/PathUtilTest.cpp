/*
 * Runs the path helpers over plain strings: resolving a relative path, unifying separators, adding
 * a trailing character and splitting off the name.
 */
#include "PathUtil.h"

#include <gtest/gtest.h>

namespace {

// For the first case ".." removes "b" from the base, leaving "C:\a", and "c\d.txt" is appended. A
// rooted relative path discards the base and loses its own leading separator.
TEST(PathUtil, ResolveRelativePath) {
  const struct {
    const char16_t* base;
    const char16_t* relative;
    const char16_t* expected;
  } cases[] = {
      {u"C:\\a\\b\\", u"..\\c\\d.txt", u"C:\\a\\c\\d.txt"},
      {u"C:\\a\\b", u".\\x\\", u"C:\\a\\b\\x\\"},
      {u"C:\\a\\b\\", u"lib/x.txt", u"C:/a/b/lib/x.txt"},  // joined with the relative separator
      {u"a\\b", u"..\\..\\..\\c", u"c"},                   // excess ".." empties the base
      {u"C:\\a", u"\\rooted\\p", u"rooted\\p"},
      {u"C:\\a\\", u"", u"C:\\a\\"},
      {u"a/b", u"c\\d", u"a\\b\\c\\d"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveRelativePath(c.base, c.relative), c.expected);
}

TEST(PathUtil, SeparatorsTrailingCharAndSplit) {
  EXPECT_EQ(NormalizeSeparators(u"a\\b/c", u'/'), u"a/b/c");
  EXPECT_EQ(NormalizeSeparators(u"a\\b/c", u'\\'), u"a\\b\\c");
  // A target that is neither slash nor backslash leaves the text alone.
  EXPECT_EQ(NormalizeSeparators(u"a\\b/c", u'|'), u"a\\b/c");
  // Empty stays empty; a lone backslash would turn "no folder" into a root.
  EXPECT_EQ(EnsureTrailingChar(u"", u'\\'), u"");
  EXPECT_EQ(EnsureTrailingChar(u"a", u'\\'), u"a\\");
  EXPECT_EQ(EnsureTrailingChar(u"a\\", u'\\'), u"a\\");

  // Splits at the last backslash, so the slash stays in the name.
  FolderAndName split = SplitFolderAndName(u"C:\\x\\y/z.txt");
  EXPECT_EQ(split.folder, u"C:\\x");
  EXPECT_EQ(split.name, u"y/z.txt");
  split = SplitFolderAndName(u"z.txt");
  EXPECT_EQ(split.folder, u"");
  EXPECT_EQ(split.name, u"z.txt");
}

}  // namespace
