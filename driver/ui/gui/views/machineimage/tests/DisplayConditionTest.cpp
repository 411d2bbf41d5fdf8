/*
 * Tests how condition texts such as "finisher-on&(punch-2holes|punch-3holes)" are split into
 * tokens, parsed into a tree and evaluated against option values. The tests move from the token
 * table through the shape of the parsed tree to its results, and end with the position rule that
 * relies on them.
 */
#include <gtest/gtest.h>

#include "DisplayCondition.h"
#include "PositionRule.h"

namespace {

std::shared_ptr<ConditionTokenTable> tokens() {
  auto table = std::make_shared<ConditionTokenTable>();
  // The table is initialized before it is handed to any parser.
  table->initialize();
  return table;
}

TEST(ConditionTokenTable, NumbersEachTokenTextAndAnswersSixForAnyOtherText) {
  auto table = tokens();
  // Only the six single characters have numbers of their own; "&&" and a tab answer 6 like
  // ordinary text, so a tab is not a blank to the table.
  const std::pair<std::u16string, int32_t> cases[] = {{u"(", 0}, {u")", 1},  {u"&", 2}, {u"|", 3},  {u"-", 4},
                                                      {u" ", 5}, {u"&&", 6}, {u"", 6},  {u"\t", 6}, {u"a", 6}};
  for (const auto& c : cases) EXPECT_EQ(table->tokenOf(c.first), c.second);
  EXPECT_EQ(table->tokenOfChar(u'|'), 3);
  EXPECT_EQ(table->textOf(4), u"-");
  EXPECT_EQ(table->textOf(6), u"");
}

TEST(DisplayCondition, ParsesComparisonsWithoutBlanksAndKeepsLaterDashesInTheValue) {
  // The first dash splits name from value, so "stapler-top-left" gives "stapler" and "top-left".
  // Blanks disappear even inside a name, as " paper size " shows.
  struct Case {
    std::u16string text, name, value;
  } cases[] = {
      {u"papersize-A4", u"papersize", u"A4"},
      {u" paper size - A4 ", u"papersize", u"A4"},
      {u"stapler-top-left", u"stapler", u"top-left"},
      {u"(a-1)", u"a", u"1"},
      // One pair is stripped per level: the inner pair stays with the texts.
      {u"((a-1))", u"(a", u"1)"},
      {u"noseparator", u"", u""},
      // Unbalanced: nothing is stripped or split.
      {u"(a-1|b-2", u"(a", u"1|b-2"},
  };
  for (const Case& c : cases) {
    auto node = DisplayCondition::create(c.text, tokens());
    ASSERT_TRUE(node);
    // No operator marks a comparison node; the text is streamed so that a failure names its case.
    EXPECT_EQ(node->op(), u"") << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(node->optionName(), c.name);
    EXPECT_EQ(node->optionValue(), c.value);
  }
}

TEST(DisplayCondition, SplitsAtTheFirstOperatorOutsideGroups) {
  // The opening and the last closing parenthesis belong to different groups here, so they must not
  // be stripped as one pair.
  auto node = DisplayCondition::create(u"(a-1)&(b-2)", tokens());
  ASSERT_EQ(node->op(), u"&");
  EXPECT_EQ(node->left()->optionName(), u"a");
  EXPECT_EQ(node->right()->optionName(), u"b");

  // Splitting at the first operator leaves "b-2&c-3" whole on the right, so the later operator
  // ends up deeper in the tree.
  auto grouped = DisplayCondition::create(u"a-1|b-2&c-3", tokens());
  ASSERT_EQ(grouped->op(), u"|");
  EXPECT_EQ(grouped->left()->optionName(), u"a");
  EXPECT_EQ(grouped->right()->op(), u"&");

  // A trailing operator still yields a right node rather than a null one.
  auto open = DisplayCondition::create(u"a-1&", tokens());
  ASSERT_EQ(open->op(), u"&");
  EXPECT_EQ(open->right()->optionName(), u"");
  EXPECT_EQ(open->right()->optionValue(), u"");
}

TEST(DisplayCondition, EvaluatesExactlyWithEqualPrecedenceGroupingFromTheRight) {
  // Cases with mixed operators tell this grouping from the usual precedence: for a=0 and c=3,
  // "a-1&b-2|c-3" is false here, while binding & more tightly would make it true. Names and values
  // are compared with case, and an option missing from the values makes its comparison false.
  struct Case {
    std::u16string text;
    OptionValueMap values;
    bool expected;
  } cases[] = {
      {u"finisher-on&(punch-2holes|punch-3holes)", {{u"finisher", u"on"}, {u"punch", u"3holes"}}, true},
      {u"finisher-on&(punch-2holes|punch-3holes)", {{u"finisher", u"off"}, {u"punch", u"3holes"}}, false},
      {u"a-1|b-2&c-3", {{u"a", u"1"}, {u"b", u"0"}, {u"c", u"0"}}, true},
      // a-1&b-2|c-3 reads a-1 and (b-2 or c-3).
      {u"a-1&b-2|c-3", {{u"a", u"0"}, {u"c", u"3"}}, false},
      {u"a-1&b-2|c-3", {{u"a", u"1"}, {u"c", u"3"}}, true},
      {u"(a-1|b-2)&c-3", {{u"a", u"1"}, {u"c", u"0"}}, false},
      {u"Finisher-on", {{u"finisher", u"on"}}, false},
      {u"finisher-On", {{u"finisher", u"on"}}, false},
      {u"finisher-on", {}, false},
      {u"stapler-top-left", {{u"stapler", u"top-left"}}, true},
      // Unbalanced parentheses give a comparison that never holds.
      {u"(a-1|b-2", {{u"a", u"1"}, {u"b", u"2"}}, false},
      {u"a-1&", {{u"a", u"1"}}, false},
      {u"a-1&", {{u"a", u"1"}, {u"", u""}}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DisplayCondition::create(c.text, tokens())->evaluate(c.values), c.expected)
        << std::string(c.text.begin(), c.text.end());
}

TEST(DisplayCondition, NeedsATokenTable) { EXPECT_FALSE(DisplayCondition::create(u"a-1", nullptr)); }

TEST(PositionRule, GivesItsPositionOnlyWhileItsConditionHolds) {
  EXPECT_FALSE(PositionRule::create(POINT{1, 2}, nullptr));
  auto rule = PositionRule::create(POINT{10, 20}, DisplayCondition::create(u"desk-on", tokens()));
  ASSERT_TRUE(rule);
  // Starts at -1 so that the failed call can be seen to leave the point alone.
  POINT out{-1, -1};
  EXPECT_FALSE(rule->positionFor(out, {{u"desk", u"off"}}));
  EXPECT_EQ(out.x, -1);
  EXPECT_TRUE(rule->positionFor(out, {{u"desk", u"on"}}));
  EXPECT_EQ(out.x, 10);
  EXPECT_EQ(out.y, 20);
}

}  // namespace
