/*
 * Checks how a typed word finds its entry among names and labels, how entries are listed, and how
 * name=value text is split. findNamed answers with an index, or -1 when no entry fits or several
 * fit equally well. The entries of kSizes have empty names, so there only the label can match.
 */
#include <gtest/gtest.h>

#include "SettingNames.h"

namespace {

using tesnav::cli::findNamed;
using tesnav::cli::Named;

const std::vector<Named> kDuplex = {{u"off", u"Off"}, {u"opentoleft", u"Open to Left"}, {u"opentotop", u"Open to Top"}};
const std::vector<Named> kSizes = {{u"", u"A4 (210 x 297 mm)"}, {u"", u"Letter (8 1/2 x 11\")"}, {u"", u"A5"}};

TEST(SettingNames, AWordFindsItsEntryByNameOrLabelInAnyCase) {
  struct Case {
    const std::vector<Named>* entries;
    const char16_t* word;
    // The start of a label is not enough ("open" gives -1), but its bracketed part may be left
    // out: "letter" gives 1.
    int expected;
  } cases[] = {
      {&kDuplex, u"opentoleft", 1}, {&kDuplex, u"Open to Left", 1},
      {&kDuplex, u"OPENTOTOP", 2},  {&kDuplex, u"open to top", 2},
      {&kDuplex, u"OFF", 0},        {&kDuplex, u"open-to-left", 1},
      {&kDuplex, u"sideways", -1},  {&kDuplex, u"", -1},
      {&kDuplex, u"open", -1},      {&kSizes, u"letter", 1},
      {&kSizes, u"A4", 0},          {&kSizes, u"a4 (210 x 297 mm)", 0},
      {&kSizes, u"a5", 2},          {&kSizes, u"b5", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, findNamed(*c.entries, c.word))
        << std::string(c.word, c.word + std::char_traits<char16_t>::length(c.word));
}

TEST(SettingNames, AnExactMatchWinsAndAnAmbiguousLooseOneFindsNothing) {
  const std::vector<Named> items = {
      {u"", u"Horizontal (-425 - 425 in.)"}, {u"", u"Horizontal (-1080 - 1080 mm)"}, {u"", u"horizontal"}};
  // Entry 2 equals the word as it stands, so the two that match only without their brackets do not
  // count against it.
  EXPECT_EQ(2, findNamed(items, u"horizontal"));
  EXPECT_EQ(-1, findNamed({items[0], items[1]}, u"horizontal"));
  // Case makes the difference only when nothing else does.
  EXPECT_EQ(1, findNamed({{u"a", u"Mode"}, {u"b", u"mode"}}, u"mode"));
  EXPECT_EQ(-1, findNamed({{u"a", u"Mode"}, {u"b", u"mode"}}, u"MODE"));
}

TEST(SettingNames, ListsAndSettingsReadAsAPersonWritesThem) {
  // "off" differs from its label in case only, so it is not repeated in brackets.
  EXPECT_EQ(u"Off, Open to Left (opentoleft), Open to Top (opentotop)", tesnav::cli::listNamed(kDuplex));
  // An entry with neither name nor label adds nothing, not even a comma.
  EXPECT_EQ(u"Portrait, copies", tesnav::cli::listNamed({{u"", u"Portrait"}, {u"copies", u""}, {u"", u""}}));
  std::string name, value;
  // The first '=' divides, so a value may hold others.
  ASSERT_TRUE(tesnav::cli::splitSetting("jobname=a=b", name, value));
  EXPECT_EQ("jobname", name);
  EXPECT_EQ("a=b", value);
  EXPECT_TRUE(tesnav::cli::splitSetting("copies=", name, value));
  EXPECT_EQ("", value);
  EXPECT_FALSE(tesnav::cli::splitSetting("=5", name, value));
  EXPECT_FALSE(tesnav::cli::splitSetting("copies", name, value));
  EXPECT_EQ(u"\u00e9t\u00e9 abc", tesnav::cli::folded(u"\u00c9T\u00c9 ABC"));
}

}  // namespace
