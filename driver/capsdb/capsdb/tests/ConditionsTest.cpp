/*
 * Checks how conditions and rules read an item table: single comparisons, expansion of "@"
 * references into names and values, sets of conditions, and rules applied to an item. The tests
 * build small tables by hand, with two helpers for on/off items and for rules. Conditions hold a
 * pointer to their table, so each table is declared before whatever reads it and outlives it.
 */
#include <gtest/gtest.h>

#include <array>

#include "ItemTable.h"
#include "ListValueItem.h"
#include "ModelFixture.h"
#include "PickOneItem.h"
#include "References.h"

using namespace capsdb;
using namespace capsdb::testing;

namespace {

// Makes a pick-one item with the options off and on, in that order, and value as its starting
// value. Rules passed in are moved into the item.
std::unique_ptr<PickOneItem> onOff(const Text& name, const Text& value, RuleList rules = {}) {
  OptionList options;
  for (const char16_t* n : {u"off", u"on"})
    options.push_back(std::make_unique<PickOneOption>(n, RuleList(), DataValuePtrList(), TextPairList(), TextList(),
                                                      Int32List(), Int32List()));
  return std::make_unique<PickOneItem>(name, u"feature", value, false, 0, DataInfoList(), std::move(rules),
                                       std::move(options));
}

// Each entry of conds is left side, operator, right side, kept in the given order because
// evaluation order matters. Both the set and its conditions are bound to t.
std::unique_ptr<ConditionSet> rule(ItemTable& t, ValueText fix, ValueText hidden,
                                   std::vector<std::array<Text, 3>> conds) {
  ConditionList list;
  for (auto& c : conds) list.push_back(std::make_unique<ConditionExpression>(&t, c[0], c[1], c[2]));
  return std::make_unique<ConditionSet>(&t, std::move(fix), std::move(hidden), std::move(list));
}

}  // namespace

TEST(ConditionExpression, ComparesItemValuesAndMissingItems) {
  ItemTable t;
  t.add(onOff(u"duplex", u"on"));
  // A missing item satisfies only "is nothing": "!=" is false for it as well, so it is not the
  // plain opposite of "==". An operator the code does not know, such as "<>", never holds here.
  // matched is empty wherever the condition fails.
  struct Case {
    Text left, op, right;
    bool held;
    Text matched;
  } cases[] = {
      {u"duplex", u"==", u"on", true, u"duplex"},
      {u"duplex", u"==", u"off", false, u""},
      {u"duplex", u"!=", u"off", true, u"duplex"},
      {u"duplex", u"is", u"nothing", false, u""},
      {u"missing", u"is", u"nothing", true, u"missing"},
      {u"missing", u"!=", u"on", false, u""},
      {u"missing", u"==", u"on", false, u""},
      {u"duplex", u"<>", u"off", false, u""},
  };
  for (auto& c : cases) {
    ConditionExpression e(&t, c.left, c.op, c.right);
    EXPECT_EQ(e.evaluate(), c.held) << tesnav::utf8FromUtf16(c.left + c.op + c.right);
    EXPECT_EQ(e.matchedName(), c.matched);
  }
}

// The name is looked up at each evaluation, so an expression may be built before its item exists
// and must follow a cleared and refilled table.
TEST(ConditionExpression, ReadsTheItemItsTableHoldsNowAfterTheItemsChange) {
  ItemTable t;
  ConditionExpression e(&t, u"duplex", u"==", u"on");
  EXPECT_FALSE(e.evaluate());
  t.add(onOff(u"duplex", u"on"));
  EXPECT_TRUE(e.evaluate());
  t.clear();
  t.add(onOff(u"duplex", u"off"));
  EXPECT_FALSE(e.evaluate());
  ItemTable other;
  other.add(onOff(u"duplex", u"on"));
  // copyFor() yields a separate expression bound to the other table; the original goes on reading
  // t, where duplex is off.
  EXPECT_TRUE(e.copyFor(&other)->evaluate());
  EXPECT_FALSE(e.evaluate());
}

TEST(ConditionExpression, PageReferencesExpandFromTheCoverItems) {
  ItemTable t;
  // With slipsheet off and no cover items, the reference falls back to the standard pages, whose
  // tray2 makes the condition hold.
  t.add(onOff(u"slipsheet", u"off"));
  t.add(std::make_unique<StorageItem>(u"standardpages_inputtray", u"feature", u"tray2"));
  ConditionExpression e(&t, u"@all_inputtray", u"==", u"tray2");
  EXPECT_TRUE(e.evaluate());
  EXPECT_EQ(e.matchedName(), u"standardpages_inputtray");

  t.add(onOff(u"frontcover", u"on"));
  t.add(onOff(u"backcover", u"off"));
  t.add(onOff(u"chapterpages", u"on"));
  // Now the expansion changes: slipsheet and frontcover are on and add their names, backcover is
  // off and adds none, and chapterpages adds a name that is itself still a reference.
  t.find(u"slipsheet")->setValue(u"on", 1);
  auto names = expandNames(&t, u"@all_inputtray");
  EXPECT_EQ(*names, (TextList{u"transparency_inputtray", u"slipsheet_inputtray", u"frontcover_inputtray",
                              u"@chapterpages_inputtray"}));
  // The document body leaves out cover and chapter pages, so two names remain from the same table.
  EXPECT_EQ(*expandNames(&t, u"@documentbody_mediatype"),
            (TextList{u"transparency_mediatype", u"slipsheet_mediatype"}));
  // Even an empty table gives one name, that of the standard pages.
  ItemTable empty;
  EXPECT_EQ(*expandNames(&empty, u"@documentbody_mediatype"), TextList{u"standardpages_mediatype"});
  t.add(std::make_unique<StorageItem>(u"Slip", u"feature", u"On"));
  // Plain text and unknown "@" words pass through unchanged as a single value.
  EXPECT_EQ(*expandValues(&t, u"a4"), TextList{u"a4"});
  EXPECT_EQ(*expandValues(&t, u"@unknownword"), TextList{u"@unknownword"});
}

TEST(ValueExpansion, ReferencesToOtherItems) {
  ItemTable t;
  t.add(std::make_unique<StorageItem>(u"chapterpages_setting", u"storage",
                                      u"1:leadchapterpage:;5:oneside:tray2;9:bothsides:tray3;"));
  t.add(std::make_unique<StorageItem>(u"ppm", u"attribute", u"45"));
  // The setting holds records ended by ";" with fields split by ":". The third field of each is
  // taken, and the empty one of the first record is kept as an empty text.
  EXPECT_EQ(*expandValues(&t, u"@chapterpages_inputtray"), (TextList{u"", u"tray2", u"tray3"}));
  EXPECT_EQ(*expandValues(&t, u"@refitem:ppm"), TextList{u"45"});
  // A missing item or a null table gives an empty list, which differs from the single empty text
  // expected for the unknown item of @base_pickoneelement below.
  EXPECT_TRUE(expandValues(&t, u"@refitem:nosuchitem")->empty());
  EXPECT_TRUE(expandValues(nullptr, u"@refitem:ppm")->empty());
  EXPECT_EQ(*expandValues(&t, u"@base_pickoneelement:nosuch,plain"), TextList{u""});
  {
    // The query's answer picks from the list after the colon: "0" takes a4, "1" takes letter, and
    // an empty answer gives no value. No table is needed.
    setMeasureQuery([] { return std::string("0"); });
    EXPECT_EQ(*expandValues(nullptr, u"@measure:a4,letter"), TextList{u"a4"});
    setMeasureQuery([] { return std::string("1"); });
    EXPECT_EQ(*expandValues(nullptr, u"@measure:a4,letter"), TextList{u"letter"});
    EXPECT_EQ(*expandValues(nullptr, u"@measure"), TextList{u""});  // no ':' reads nothing past the end
    setMeasureQuery([] { return std::string(); });
    EXPECT_TRUE(expandValues(nullptr, u"@measure:a4,letter")->empty());
    // The query set above outlives this test's scope, so it is cleared to keep it from reaching
    // other tests.
    setMeasureQuery({});
  }
}

TEST(ConditionExpression, BasePickOneElementReportsItemAndOptionNames) {
  ItemTable t;
  OptionList options;
  options.push_back(std::make_unique<PickOneOption>(u"plain", RuleList(), DataValuePtrList(), TextPairList(),
                                                    TextList(), Int32List(), Int32List()));
  options.push_back(std::make_unique<AliasOption>(u"film", RuleList(), DataValuePtrList(), TextPairList(), TextList(),
                                                  Int32List(), Int32List()));
  auto item = std::make_unique<PickOneItem>(u"transparency_mediatype", u"feature", u"plain", false, 0, DataInfoList(),
                                            RuleList(), std::move(options));
  // The alias refers to another option of the same item. Moving the owning pointer into the table
  // afterwards leaves both options in place.
  static_cast<AliasOption*>(item->findOption(u"film"))->setBaseOption(item->findOption(u"plain"));
  t.add(std::move(item));
  // film resolves to its base option plain, which differs from transparency, so the condition
  // holds. The reported name joins the item and the option asked for, not the base; the reported
  // value joins the item and the right side.
  ConditionExpression e(&t, u"@base_pickoneelement:transparency_mediatype,film", u"!=", u"transparency");
  EXPECT_TRUE(e.evaluate());
  EXPECT_EQ(e.matchedName(), u"transparency_mediatype_film");
  EXPECT_EQ(e.matchedValue(), u"transparency_mediatype_transparency");
}

TEST(ConditionSet, FirstFailingConditionStopsTheRule) {
  ItemTable t;
  t.add(onOff(u"a", u"off"));
  t.add(onOff(u"b", u"on"));
  // The third condition repeats the first and would hold if run, so its empty matched name shows
  // that evaluation stopped at the second.
  auto r = rule(t, ValueText(), ValueText(), {{u"b", u"==", u"on"}, {u"a", u"==", u"on"}, {u"b", u"==", u"on"}});
  r->evaluate();  // first holds, second fails, third not evaluated
  EXPECT_FALSE(r->hasHeld());
  EXPECT_EQ(r->conditions()[0]->matchedName(), u"b");
  EXPECT_EQ(r->conditions()[2]->matchedName(), u"");
  // A rule without conditions always holds and reports no terms.
  auto empty = rule(t, ValueText(), ValueText(), {});
  EXPECT_TRUE(empty->evaluate());
  auto result = empty->getResult();
  EXPECT_TRUE(result->held);
  EXPECT_TRUE(result->terms.empty());
}

TEST(ApplyRules, FirstRuleThatHoldsDecides) {
  ItemTable t;
  t.add(onOff(u"booklet", u"on"));
  RuleList rules;
  // booklet is on, so both rules hold, but they disagree on value and visibility. The outcome
  // therefore shows which one decided: off and visible come from the first.
  rules.push_back(rule(t, ValueText(u"off"), ValueText(u"no"), {{u"booklet", u"==", u"on"}}));
  rules.push_back(rule(t, ValueText(u"on"), ValueText(u"yes"), {{u"booklet", u"!=", u"off"}}));
  auto hiddenItem = onOff(u"duplex", u"on", std::move(rules));
  // The raw pointer is taken before the item is moved into the table, which then owns the same
  // object, so it stays valid as long as the table keeps the item.
  CapsItem* duplex = hiddenItem.get();
  t.add(std::move(hiddenItem));
  EXPECT_TRUE(duplex->applyRules());
  EXPECT_EQ(duplex->getCurrentValueCopy(), u"off");
  EXPECT_FALSE(duplex->isHidden());
  EXPECT_TRUE(duplex->isConstrained());
  // The description is read after applyRules() so that it reflects the outcome of both rules.
  auto d = duplex->getDescription();
  EXPECT_EQ(d->constraintResults.size(), 2u);  // both rules report that they held
  EXPECT_TRUE(d->disabled);
}
