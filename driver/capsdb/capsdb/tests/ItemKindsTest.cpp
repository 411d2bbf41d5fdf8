/*
 * Exercises the item classes one at a time, on items and tables built in memory. The tests write
 * through setValue, whose second argument selects how strict the check is, and then read back the
 * value, the description or the options. Rules made by the helpers name other items of the same
 * ItemTable, so changing one item can constrain another once the dependent item is refreshed. A
 * table has to be filled before the chapter-page and paper-setting factories are called, because
 * they look up what they need in it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ForwardingItem.h"
#include "ItemTable.h"
#include "ListValueItem.h"
#include "ModelFixture.h"
#include "PickOneItem.h"
#include "RangeItem.h"
#include "StringLimitItem.h"
#include "StringUtil.h"
#include "tesnav/CodePage.h"

using namespace capsdb;
using namespace capsdb::testing;

namespace {

// The parameters are not in the constructor's order: ids comes before local here, but the
// constructor takes plg, local, ids. A call such as opt(u"512mb", {}, {}, {512}) therefore fills
// the local list, not ids.
std::unique_ptr<PickOneOption> opt(const Text& name, RuleList rules = {}, Int32List ids = {}, Int32List local = {},
                                   TextList plg = {}) {
  return std::make_unique<PickOneOption>(name, std::move(rules), DataValuePtrList(), TextPairList(), plg, local, ids);
}

// Wraps a single comparison in a single ConditionSet. The condition gets the table's address
// instead of a value, so the outcome follows later changes to the item named by left. With fix
// left empty the rule only constrains; with a value, the owner is moved to that value when the
// rule holds.
RuleList when(ItemTable& t, const Text& left, const Text& op, const Text& right, ValueText fix = ValueText()) {
  ConditionList c;
  c.push_back(std::make_unique<ConditionExpression>(&t, left, op, right));
  RuleList r;
  r.push_back(std::make_unique<ConditionSet>(&t, std::move(fix), ValueText(), std::move(c)));
  return r;
}

PickOneItem* addPick(ItemTable& t, const Text& name, const Text& value, OptionList options, RuleList rules = {},
                     const Text& category = u"feature") {
  auto item = std::make_unique<PickOneItem>(name, category, value, false, 0, DataInfoList(), std::move(rules),
                                            std::move(options));
  // The pointer has to be taken before the move, which leaves item empty. The table owns the
  // object afterwards, so the returned pointer is good only while the table keeps the item.
  PickOneItem* raw = item.get();
  t.add(std::move(item));
  return raw;
}

// Options without rules are built here from bare names. The list is filled by push_back because
// elements of an initializer list are const, so unique_ptr objects could not be moved out of one.
OptionList opts(std::initializer_list<const char16_t*> names) {
  OptionList l;
  for (auto n : names) l.push_back(opt(n));
  return l;
}

}  // namespace

// Separates two kinds of rule: one attached to a single option (staple) and one attached to the
// whole item (punch). The modes treat them differently.
TEST(PickOneItem, SelectModesRespectOptionAndItemRules) {
  ItemTable t;
  addPick(t, u"finisher", u"notinstalled", opts({u"notinstalled", u"installed"}));
  OptionList o;
  o.push_back(opt(u"off"));
  // The rule holds from the start, since finisher begins as notinstalled. That constrains topleft
  // and leaves off and topright free.
  o.push_back(opt(u"topleft", when(t, u"finisher", u"==", u"notinstalled")));
  o.push_back(opt(u"topright"));
  PickOneItem* staple = addPick(t, u"staple", u"off", std::move(o));

  EXPECT_FALSE(staple->setValue(u"topleft", 0));  // constrained option
  EXPECT_FALSE(staple->setValue(u"topleft", 2));
  EXPECT_EQ(staple->getCurrentValueCopy(), u"off");
  EXPECT_TRUE(staple->setValue(u"topleft", 1));  // forced
  EXPECT_EQ(staple->getCurrentValueCopy(), u"topleft");
  // Forcing skips the rules, but the value must still name an existing option.
  EXPECT_FALSE(staple->setValue(u"nosuch", 1));

  // This rule goes to the item and carries a value, so writing in mode 0 ends at off whatever was
  // asked for.
  RuleList fix = when(t, u"finisher", u"==", u"notinstalled", ValueText(u"off"));
  OptionList p = opts({u"off", u"2holes"});
  PickOneItem* punch = addPick(t, u"punch", u"off", std::move(p), std::move(fix));
  EXPECT_FALSE(punch->setValue(u"2holes", 0));  // the item's rule held and applied its fix value
  EXPECT_EQ(punch->getCurrentValueCopy(), u"off");
  // Mode 2 refused topleft above but accepts 2holes here: it respects a constrained option, while
  // the rule of the item itself is left alone.
  EXPECT_TRUE(punch->setValue(u"2holes", 2));  // lenient: the rules are not re-evaluated
  EXPECT_EQ(punch->getCurrentValueCopy(), u"2holes");
}

TEST(PickOneItem, RefreshFallsBackToAFreeOption) {
  ItemTable t;
  addPick(t, u"duplexunit", u"installed", opts({u"notinstalled", u"installed"}));
  OptionList o;
  // Free at first, because duplexunit starts as installed; the rule begins to hold only after the
  // switch below.
  o.push_back(opt(u"opentoleft", when(t, u"duplexunit", u"==", u"notinstalled")));
  o.push_back(opt(u"off"));
  PickOneItem* duplex = addPick(t, u"duplex", u"opentoleft", std::move(o));
  // Mode 1 stores the value whatever the rules say. The dependent item is then refreshed
  // explicitly, and it leaves opentoleft for off, its one free option.
  t.find(u"duplexunit")->setValue(u"notinstalled", 1);
  duplex->refresh();
  EXPECT_EQ(duplex->getCurrentValueCopy(), u"off");
  auto d = duplex->getDescription();
  // The constrained option is flagged, not removed, so the list and optionCount both stay at 2.
  // The size is asserted because the next lines index the list.
  ASSERT_EQ(d->kindData.options.size(), 2u);
  EXPECT_TRUE(d->kindData.options[0]->disabled);
  EXPECT_FALSE(d->kindData.options[1]->disabled);
  EXPECT_EQ(d->optionCount, 2);

  // With no options there is nothing to match, so even the forced mode refuses. Refreshing must
  // cope with the empty list, leaving a null current option and an empty value.
  PickOneItem* none = addPick(t, u"empty", u"", OptionList());
  EXPECT_FALSE(none->setValue(u"x", 1));
  EXPECT_FALSE(none->isUsable());
  none->refresh();
  EXPECT_EQ(none->currentOption(), nullptr);
  EXPECT_EQ(none->getCurrentValueCopy(), u"");
}

// Covers the two ways in which an answer from outside picks an option: numeric ids for the device,
// and name beginnings for plug-ins. Both return to the option without entries when nothing
// matches.
TEST(PickOneItem, DeviceAndPluginAnswersChooseOptions) {
  ItemTable t;
  OptionList o;
  o.push_back(opt(u"notinstalled"));
  o.push_back(opt(u"512mb", {}, {}, {512}));
  o.push_back(opt(u"1024mb", {}, {}, {1024}));
  PickOneItem* memory = addPick(t, u"memory", u"notinstalled", std::move(o), {}, u"option");
  EXPECT_EQ(memory->getValueSource(), u"device");
  memory->applyDeviceValues(u"localoption", {512, 1024});
  EXPECT_EQ(memory->getCurrentValueCopy(), u"1024mb");  // the later match wins
  // The id 7 belongs to no option, so the item goes back to notinstalled, which carries no ids.
  memory->applyDeviceValues(u"localoption", {7});
  EXPECT_EQ(memory->getCurrentValueCopy(), u"notinstalled");
  // Under localoption the id 512 would select 512mb; under another key it selects nothing.
  memory->applyDeviceValues(u"somethingelse", {512});
  EXPECT_EQ(memory->getCurrentValueCopy(), u"notinstalled");

  OptionList p;
  p.push_back(opt(u"none"));
  // Both entries have to be found. Here abcdef begins with abc and dx begins with d, so the option
  // is chosen.
  p.push_back(opt(u"both", {}, {}, {}, {u"abc", u"d"}));
  PickOneItem* plug = addPick(t, u"wm", u"none", std::move(p), {}, u"plugin");
  EXPECT_EQ(plug->getCategory(), u"option");
  EXPECT_EQ(plug->getValueSource(), u"plugin");
  plug->applyPluginNames({u"abcdef", u"dx"});
  EXPECT_EQ(plug->getCurrentValueCopy(), u"both");
  // The name abcdef contains a d but does not begin with it, so the entry d stays unmatched. This
  // pins the comparison to the start of the name.
  plug->applyPluginNames({u"abcdef"});
  EXPECT_EQ(plug->getCurrentValueCopy(), u"none");
  // One name matching two entries does not stand for a missing one.
  OptionList q;
  q.push_back(opt(u"none"));
  q.push_back(opt(u"two", {}, {}, {}, {u"ab", u"abc"}));
  q.push_back(opt(u"other", {}, {}, {}, {u"zz", u"y"}));
  PickOneItem* plug2 = addPick(t, u"wm2", u"none", std::move(q), {}, u"plugin");
  // The single name abcd begins with both ab and abc, so it satisfies the two entries at once.
  plug2->applyPluginNames({u"abcd"});
  EXPECT_EQ(plug2->getCurrentValueCopy(), u"two");
  // Two names match the entry zz and none matches y. Counting hits would give 2 out of 2 and
  // wrongly choose other; each entry needs a match of its own.
  plug2->applyPluginNames({u"zz", u"zz"});
  EXPECT_EQ(plug2->getCurrentValueCopy(), u"none");
}

// An alias has no rules of its own here and borrows the state of its base, so linking has to
// happen before the alias can report anything useful.
TEST(PickOneItem, AliasOptionsFollowTheirBase) {
  ItemTable t;
  addPick(t, u"standardpages_inputtray", u"auto", opts({u"auto", u"tray1"}));
  OptionList o;
  o.push_back(opt(u"plain", when(t, u"standardpages_inputtray", u"==", u"auto")));
  o.push_back(std::make_unique<AliasOption>(u"+custom1", RuleList(), DataValuePtrList(), TextPairList(), TextList(),
                                            Int32List(), Int32List()));
  // Kept because the list is moved into the item later; the move hands over ownership but leaves
  // the option object where it is.
  auto raw = o[1].get();
  EXPECT_EQ(raw->getBaseName(), u"");
  EXPECT_FALSE(raw->isConstrained());  // no base: unconstrained
  linkMediaTypeAliases(u"standardpages_mediatype", o);
  EXPECT_EQ(raw->getBaseName(), u"plain");
  EXPECT_TRUE(raw->isConstrained());  // the base is constrained
  PickOneItem* media = addPick(t, u"standardpages_mediatype", u"plain", std::move(o));
  // The forced mode is needed because the base is constrained while the input tray is auto, and
  // the alias shares that state.
  EXPECT_TRUE(media->setValue(u"+custom1", 1));
  EXPECT_EQ(media->getCurrentValueCopy(), u"plain");  // reported by base name
  EXPECT_TRUE(media->setTexts(u"+custom1", u"plain", u"Heavy stock"));
  EXPECT_EQ(raw->getDisplayText(), u"Heavy stock");
  EXPECT_FALSE(media->setTexts(u"plain", u"plain", u"x"));  // not an alias
}

// Limits are tested on the number read from the text, whereas the text itself is what gets stored.
TEST(RangeItem, AcceptsWholeNumbersInsideItsLimits) {
  RangeItem copies(u"copies", u"feature", u"1", false, 0, {}, {}, 1, 999, 1, 1);
  // The values 0 and 1000 lie just outside 1 to 999. The text abc is refused for the same reason:
  // it reads as 0, which is below 1.
  for (const char16_t* bad : {u"0", u"1000", u"abc"}) EXPECT_FALSE(copies.setValue(bad, 0));
  EXPECT_TRUE(copies.setValue(u"999", 0));
  EXPECT_TRUE(copies.setValue(u"05", 0));
  // The text is kept as written, so the leading zero survives.
  EXPECT_EQ(copies.getCurrentValue(), u"05");
  EXPECT_TRUE(copies.setDefaultValue(u"50"));
  EXPECT_EQ(copies.defaultValue(), u"50");
  // Setting the default also moves the current value, from 05 to 50.
  EXPECT_EQ(copies.getCurrentValue(), u"50");
  RangeItem offset(u"offset", u"feature", u"0", false, 0, {}, {}, -10, 10, 1, 1);
  EXPECT_TRUE(offset.setValue(u"abc", 0));  // reads as 0
  auto d = copies.getDescription();
  EXPECT_EQ(d->kind, u"range");
  EXPECT_EQ(d->kindData.range.maxValue, 999);
}

// A type is a class name, optionally followed by a semicolon and a comma-separated list of extra
// character codes. With 0x2D and 0x5F the hyphen and underscore in ab-12_x pass, while the space
// in ab 12 does not.
TEST(StringLimit, CharacterClasses) {
  // Besides plain matches, the rows pin the odd cases. An empty type, or one with a second
  // semicolon, refuses even empty text. An extra code of 0xE9 does not let é into alphabet. The
  // validpjl class refuses quotes and line feeds but takes tabs and é.
  struct Case {
    Text charType, value;
    bool ok;
  } cases[] = {
      {u"alphanumeric;0x2D,0x5F", u"ab-12_x", true},
      {u"alphanumeric;0x2D,0x5F", u"ab 12", false},
      {u"alphanumeric;", u"ab12", true},
      {u"alphanumeric;;0x2D", u"", false},
      {u"", u"", false},
      {u"numeric", u"12a", false},
      {u"validpjl", u"a\"b", false},
      {u"validpjl", u"a\nb", false},
      {u"validpjl", u"a\tb", true},
      {u"validpjl", u"caf\u00e9", true},
      {u"printableascii", u"caf\u00e9", false},
      {u"printableascii", u"a~ !", true},
      {u"alphabet;0xE9", u"caf\u00e9", false},
      {u"nocheck", u"\"\n", true},
  };
  for (auto& c : cases)
    EXPECT_EQ(passesCharType(c.value, c.charType), c.ok)
        << tesnav::utf8FromUtf16(c.charType) << " / " << tesnav::utf8FromUtf16(c.value);
}

TEST(StringLimit, ModesAndLimits) {
  LimitRuleList rules;
  // One to four digits are allowed, and the last flag makes a value compulsory.
  rules.push_back(std::make_unique<StringLimitRule>(1, 4, u"numeric", false, true, RuleList()));
  StringLimitItem code(u"usercode", u"feature", u"", false, 0, {}, {}, std::move(rules));
  EXPECT_FALSE(code.setValue(u"", 0));  // required
  EXPECT_TRUE(code.setValue(u"", 1));   // the empty check is off
  EXPECT_TRUE(code.setValue(u"1234", 0));
  EXPECT_FALSE(code.setValue(u"12345", 0));
  // With the switch off, the empty text that mode 0 refused above is accepted.
  code.setSwitch(false);
  EXPECT_TRUE(code.setValue(u"", 0));

  LimitRuleList r2;
  r2.push_back(std::make_unique<StringLimitRule>(2, 8, u"alphabet", false, false, RuleList()));
  StringLimitItem name(u"jobname", u"feature", u"", false, 0, {}, {}, std::move(r2));
  EXPECT_FALSE(name.setValue(u"abcdefghi", 0));
  EXPECT_FALSE(name.setValue(u"abcdefghi", 1));
  // Nine letters exceed the limit of eight. Modes 0 and 1 refuse them, while mode 2 cuts the text
  // to abcdefgh and reports success.
  EXPECT_TRUE(name.setValue(u"abcdefghi", 2));
  EXPECT_EQ(name.getCurrentValue(), u"abcdefgh");
  EXPECT_FALSE(name.setValue(u"a", 2));  // too short: nothing stored, refused
  EXPECT_EQ(name.getCurrentValue(), u"abcdefgh");
  // Mode 2 repairs only the length. The digit in abc1 is not a letter, and the text is refused
  // rather than stripped.
  EXPECT_FALSE(name.setValue(u"abc1", 2));
  // The text ab fits the rule, so the refusal comes from the mode: 3 is not an accepted one.
  EXPECT_FALSE(name.setValue(u"ab", 3));
}

TEST(StringLimit, ConstrainedRulesAreSkippedInModeZero) {
  ItemTable t;
  addPick(t, u"userauthentication", u"on", opts({u"off", u"on"}));
  LimitRuleList rules;
  // This numeric rule is constrained because userauthentication is on.
  rules.push_back(
      std::make_unique<StringLimitRule>(1, 8, u"numeric", false, true, when(t, u"userauthentication", u"==", u"on")));
  rules.push_back(std::make_unique<StringLimitRule>(0, 3, u"alphabet", false, false, RuleList()));
  StringLimitItem item(u"x", u"feature", u"", false, 0, {}, {}, std::move(rules));
  // With the numeric rule skipped, only the alphabet rule of up to three letters is left, and 1234
  // fails it.
  EXPECT_FALSE(item.setValue(u"1234", 0));  // the numeric rule is switched off
  EXPECT_TRUE(item.setValue(u"abc", 0));
  EXPECT_TRUE(item.setValue(u"1234", 1));  // mode 1 checks the first rule
  auto d = item.getDescription();
  // The description reports the limit of the free rule, the one that mode 0 applies, and not the
  // first in the list.
  ASSERT_TRUE(d->kindData.hasLimit);
  EXPECT_EQ(d->kindData.limit.charType, u"alphabet");
  // Only the numeric rule admits 1234, so acceptance here shows that constrained rules take part
  // in this check.
  Text v = u"1234";
  TextList l{u"a"};
  EXPECT_TRUE(item.filterFixedValue(v, l));  // any rule, constrained or not
}

// A table's text closes each row with a semicolon and separates its cells with colons. A last row
// without its semicolon, or a row with a wrong number of cells, makes the whole text invalid.
TEST(TableItem, RowsParseAndFormat) {
  struct Case {
    Text text;
    bool ok;
    size_t rows;
  } cases[] = {{u"A4:1;A3:2;", true, 2}, {u"A4:1;A3", false, 0}, {u"A4:1", false, 0},
               {u"A4:1:x;", false, 0},   {u"", true, 0},         {u" a : b ;", true, 1}};
  for (auto& c : cases) {
    Rows rows;
    EXPECT_EQ(parseRows(c.text, 2, rows), c.ok) << tesnav::utf8FromUtf16(c.text);
    // Row counts and the round trip matter only for accepted text. Formatting must give back the
    // exact input, including the blanks in " a : b ;".
    if (c.ok) {
      EXPECT_EQ(rows.size(), c.rows);
      EXPECT_EQ(formatRows(rows), c.text);
    }
  }
  // Two rows fit the first rule (0 to 5) but not the second (1 to 1), so mode 0 refuses them and
  // mode 1 stores them.
  TableRuleList limits;
  limits.push_back(std::make_unique<TableRule>(0, 5, false, RuleList()));
  limits.push_back(std::make_unique<TableRule>(1, 1, false, RuleList()));
  ListValueItem item(u"list", u"feature", u"", false, {}, {}, {u"a", u"b"}, std::move(limits));
  EXPECT_FALSE(item.setValue(u"x:1;y:2;", 0));  // the last free rule decides
  EXPECT_TRUE(item.setValue(u"x:1;y:2;", 1));
  EXPECT_EQ(item.getCurrentValue(), u"x:1;y:2;");
  auto d = item.getDescription();
  // The column names a and b are joined in the shape of a row, giving a:b; as the type. The text
  // p:q; then passes with one row of two cells.
  EXPECT_EQ(d->kindData.limit.charType, u"a:b;");
  EXPECT_TRUE(checkTableText(u"p:q;", d->kindData.limit));
}

// Follows a setting from its raw rows to the combination item, which receives the distinct side
// and tray pairs that remain after filtering.
TEST(ChapterPages, SettingFiltersRowsAndFeedsTheCombination) {
  ItemTable t;
  addPick(t, u"chapterpages", u"on", opts({u"off", u"on"}));
  t.add(std::make_unique<StorageItem>(u"chapterpages_maxentries", u"attribute", u"3"));
  addPick(t, u"optionaltray", u"notinstalled", opts({u"notinstalled", u"installed"}));
  OptionList trays;
  trays.push_back(opt(u"tray1"));
  trays.push_back(opt(u"tray2"));
  // Constrained for as long as optionaltray is notinstalled, which makes rows that use tray3 drop
  // out below.
  trays.push_back(opt(u"tray3", when(t, u"optionaltray", u"==", u"notinstalled")));
  addPick(t, u"chapterpages_inputtray", u"tray1", std::move(trays));
  // The factories run after the trays and the entry limit are in the table. Without a chapterpages
  // item the setting factory returns null, as the end of this test shows.
  t.add(makeChapterPagesSettingItem(t));
  t.add(makeChapterPagesCombinationItem(t));
  CapsItem* setting = t.find(u"chapterpages_setting");
  CapsItem* combination = t.find(u"chapterpages_combination");
  ASSERT_TRUE(setting && combination);

  // Three rows meet the limit of 3. The leadchapterpage row loses its tray, the oneside row on
  // tray2 stays, and the row on tray3 is dropped.
  EXPECT_TRUE(setting->setValue(u"1:leadchapterpage:tray1;5:oneside:tray2;7:oneside:tray3;", 0));
  EXPECT_EQ(setting->getCurrentValue(), u"1:leadchapterpage:;5:oneside:tray2;");
  // The combination was never written directly; storing the setting filled it.
  EXPECT_EQ(combination->getCurrentValue(), u"oneside:tray2;");

  // Four rows exceed the limit of 3, so mode 0 refuses the text, and the forced mode then takes
  // it.
  Text four = u"1:oneside:tray1;2:oneside:tray2;3:bothsides:tray1;4:leaveblank:tray2;";
  EXPECT_FALSE(setting->setValue(four, 0));
  EXPECT_EQ(combination->getCurrentValue(), u"oneside:tray2;");  // a refused setting changes nothing
  EXPECT_TRUE(setting->setValue(four, 1));

  // A leaveblank row gives way to a oneside row of the same tray, whichever comes first. Repeated
  // rows collapse into one, while bothsides on the same tray counts as different. The remaining
  // rows keep their order.
  struct Case {
    Text in, out;
  } cases[] = {{u"leaveblank:tray1;oneside:tray1;", u"oneside:tray1;"},
               {u"oneside:tray1;leaveblank:tray1;", u"oneside:tray1;"},
               {u"oneside:tray1;oneside:tray1;bothsides:tray1;", u"oneside:tray1;bothsides:tray1;"}};
  for (auto& c : cases) {
    EXPECT_TRUE(combination->setValue(c.in, 0));
    EXPECT_EQ(combination->getCurrentValue(), c.out);
  }
  t.find(u"chapterpages")->setValue(u"off", 1);
  setting->refresh();
  combination->refresh();
  // Once chapterpages is off and both items are refreshed, mode 0 refuses even an empty text.
  EXPECT_FALSE(setting->setValue(u"", 0));
  EXPECT_FALSE(combination->setValue(u"", 0));

  ItemTable none;
  none.add(std::make_unique<StorageItem>(u"chapterpages_maxentries", u"attribute", u"3"));
  EXPECT_EQ(makeChapterPagesSettingItem(none), nullptr);
}

// The list value is composed on demand from the trays that are free and the sizes remembered for
// them, so the order of the reads below matters.
TEST(PaperSettings, MapsTraysToSizes) {
  ItemTable t;
  addPick(t, u"lctunit", u"installed", opts({u"notinstalled", u"installed"}));
  OptionList trays;
  trays.push_back(opt(u"tray1"));
  trays.push_back(opt(u"tray2"));
  trays.push_back(opt(u"bypasstray", when(t, u"lctunit", u"==", u"notinstalled")));
  PickOneItem* trayItem = addPick(t, u"papersettings_inputtray", u"tray1", std::move(trays));
  trayItem->refresh();
  t.add(makePaperSettingsItem(t));
  CapsItem* list = t.find(u"papersettings_list");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->getCurrentValue(), u"tray1:unspecified;tray2:unspecified;bypasstray:unspecified;");
  // The first entry for a tray wins, so tray2 gets a4 and the later a3 is ignored.
  EXPECT_TRUE(list->setValue(u"tray2:a4;tray2:a3;bypasstray:a5;", 0));
  // The copy still holds the text composed by the earlier read. Only getCurrentValue composes it
  // anew, so swapping these two lines would change the result.
  EXPECT_EQ(list->getCurrentValueCopy(), u"tray1:unspecified;tray2:unspecified;bypasstray:unspecified;");
  EXPECT_EQ(list->getCurrentValue(), u"tray1:unspecified;tray2:a4;bypasstray:a5;");
  // An entry without a tray name is accepted and changes nothing.
  EXPECT_TRUE(list->setValue(u":a4;", 0));
  // A tray named without a size returns to unspecified. The size of bypasstray is kept, because
  // this text does not mention that tray.
  EXPECT_TRUE(list->setValue(u"tray2", 0));
  EXPECT_EQ(list->getCurrentValue(), u"tray1:unspecified;tray2:unspecified;bypasstray:a5;");
  t.find(u"lctunit")->setValue(u"notinstalled", 1);
  trayItem->refresh();
  // A constrained tray disappears from the text, but its size a5 is remembered and returns once
  // the unit is installed again.
  EXPECT_EQ(list->getCurrentValue(), u"tray1:unspecified;tray2:unspecified;");
  t.find(u"lctunit")->setValue(u"installed", 1);
  trayItem->refresh();
  EXPECT_EQ(list->getCurrentValue(), u"tray1:unspecified;tray2:unspecified;bypasstray:a5;");
  EXPECT_TRUE(list->resetToDefault());
  // Unlike constraining the tray, a reset discards the remembered a5.
  EXPECT_EQ(list->getCurrentValue(), u"tray1:unspecified;tray2:unspecified;bypasstray:unspecified;");
  ItemTable empty;
  EXPECT_EQ(makePaperSettingsItem(empty), nullptr);
}

TEST(ItemTable, IndexKeepsTheFirstOfTwoNamesAndSortsLazily) {
  ItemTable t;
  auto a = std::make_unique<StorageItem>(u"duplex", u"feature", u"a");
  auto b = std::make_unique<StorageItem>(u"duplex", u"feature", u"b");
  CapsItem* first = a.get();
  t.add(std::move(a));
  t.add(std::move(b));
  // Both items stay in the list, but a lookup by name finds the first one added, and it is
  // case-sensitive.
  EXPECT_EQ(t.find(u"duplex"), first);
  EXPECT_EQ(t.find(u"Duplex"), nullptr);
  EXPECT_EQ(t.size(), 2u);
  ItemTable s;
  // Items are added out of order on purpose; items() must hand them out sorted as -1, 0, 300.
  for (int32_t order : {300, -1, 0}) {
    auto i = std::make_unique<StorageItem>(decimalText(order), u"x", u"");
    i->setOrder(order);
    s.add(std::move(i));
  }
  std::vector<int32_t> seen;
  for (CapsItem* i : s.items()) seen.push_back(i->getOrder());
  EXPECT_EQ(seen, (std::vector<int32_t>{-1, 0, 300}));
  // A later addition is walked in order again.
  auto later = std::make_unique<StorageItem>(u"later", u"x", u"");
  later->setOrder(100);
  s.add(std::move(later));
  seen.clear();
  for (CapsItem* i : s.items()) seen.push_back(i->getOrder());
  EXPECT_EQ(seen, (std::vector<int32_t>{-1, 0, 100, 300}));
}

// Compares pointers rather than values, since a wrapper carries the same name as the item it
// wraps.
TEST(ItemTable, ReplaceTakesThePlaceOfTheWrappedItem) {
  ItemTable t;
  t.add(std::make_unique<StorageItem>(u"punch", u"feature", u"off"));
  auto plain = std::make_unique<StorageItem>(u"staple", u"feature", u"off");
  CapsItem* wrapped = plain.get();
  t.add(std::move(plain));
  auto wrapper = ForwardingItem::create(wrapped, &t, {});
  CapsItem* forwarding = wrapper.get();
  t.replace(std::move(wrapper));
  EXPECT_EQ(t.size(), 2u);
  EXPECT_EQ(t.find(u"staple"), forwarding);
  // The list holds the wrapper once and the wrapped item no longer, so a walk does not meet the
  // same setting twice.
  EXPECT_EQ(std::count(t.items().begin(), t.items().end(), forwarding), 1);
  EXPECT_EQ(std::count(t.items().begin(), t.items().end(), wrapped), 0);
  // A wrapper whose item is not in the list is added; the index keeps the
  // item it had for the name.
  auto stray = ForwardingItem::create(new StorageItem(u"staple", u"feature", u"on"), &t, {});
  CapsItem* appended = stray.get();
  t.replace(std::move(stray));
  EXPECT_EQ(t.size(), 3u);
  EXPECT_EQ(t.find(u"staple"), forwarding);
  EXPECT_EQ(std::count(t.items().begin(), t.items().end(), appended), 1);
  // A wrapper of a name the index lacks is added under that name.
  auto fresh = ForwardingItem::create(new StorageItem(u"fold", u"feature", u"off"), &t, {});
  CapsItem* folded = fresh.get();
  t.replace(std::move(fresh));
  EXPECT_EQ(t.find(u"fold"), folded);
  // A null wrapper is ignored, and the size stays at 4: punch, the two staple wrappers and fold.
  t.replace(nullptr);
  EXPECT_EQ(t.size(), 4u);
}

TEST(CapsItem, BaseBehaviours) {
  // A plugin category is reported as option, and only the value source still tells the two apart:
  // plugin for this one, device for a genuine option.
  StorageItem plugin(u"p", u"plugin", u"v");
  EXPECT_EQ(plugin.getCategory(), u"option");
  EXPECT_EQ(plugin.getValueSource(), u"plugin");
  StorageItem option(u"o", u"option", u"v");
  EXPECT_EQ(option.getValueSource(), u"device");
  StorageItem feature(u"f", u"feature", u"v");
  EXPECT_EQ(feature.getValueSource(), u"nooption");
  EXPECT_TRUE(feature.setValue(u"anything", 0));
  EXPECT_TRUE(feature.resetToDefault());
  EXPECT_EQ(feature.getCurrentValue(), u"v");
  EXPECT_EQ(feature.getDescription()->kind, u"feature");

  // The entry is declared with offset 16, yet the static information reports -1 while the id 3 is
  // kept.
  RangeItem r(u"r", u"feature", u"1", false, 0, {DataInfo(3, 16, u"short", 2)}, {}, 0, 9, 1, 1);
  ItemStaticInfo info = r.getStaticInfo();
  ASSERT_EQ(info.dataInfos.size(), 1u);
  EXPECT_EQ(info.dataInfos[0].offset, -1);
  EXPECT_EQ(info.dataInfos[0].id, 3);
  auto values = r.getDataValues();
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].reserved, -1);
  EXPECT_EQ(values[0].value, u"1");
  // A value expression without any value gives no item.
  setMeasureQuery([] { return std::string(); });
  // The query answers with empty text, so evaluating the expression throws from the constructor
  // and no item comes into being.
  EXPECT_THROW(StorageItem(u"m", u"feature", u"@measure:a,b"), std::out_of_range);
  // The query is shared state outside the items; left in place, it would answer later tests too.
  setMeasureQuery({});
}

// The limit of 4 counts encoded bytes, so the same text can pass or fail depending on the thread's
// code page.
TEST(StringLimit, LengthsCountBytesOfTheThreadCodePage) {
  ASSERT_TRUE(tesnav::setThreadCodePage(932));
  StringLimitSpec spec{0, 4, u"nocheck", 0, 0};
  EXPECT_TRUE(passesLength(u"\u3042\u3042", spec, true));  // two double-byte characters
  EXPECT_FALSE(passesLength(u"\u3042\u3042a", spec, true));
  // In code page 932 this is 1 + 2 + 2 = 5 bytes. Cutting at byte 4 would split the last
  // character, so 3 bytes remain.
  Text v = u"a\u3042\u3042";
  EXPECT_TRUE(truncateToSpec(v, spec));
  EXPECT_EQ(v, u"a\u3042");  // the character that would cross the limit goes whole
  ASSERT_TRUE(tesnav::setThreadCodePage(1252));
  EXPECT_TRUE(passesLength(u"\u3042\u3042a", spec, true));  // default character: one byte each
}

// The code under test is part of this test program, so the path found must be the program's own.
TEST(Loader, OwnModulePathNamesTheFileThatHoldsTheCode) {
  Text path = ownModulePath();
  EXPECT_TRUE(EndsWith(path, u"capsdb_model_tests")) << tesnav::utf8FromUtf16(path);
}
