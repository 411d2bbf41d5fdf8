#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "ModelFixture.h"
#include "CapsDbModel.h"
#include "StringUtil.h"

using namespace capsdb;
using namespace capsdb::testing;

namespace {

// A plug-in behind the host's folder: items with values, options, limits.
struct FakePluginHost : PluginHost {
  struct Item {
    Item(Text n, Text k, Text v) : name(std::move(n)), kind(std::move(k)), value(std::move(v)) {}
    Text name, kind, value;
    int32_t hidden = 0, resettable = 1, disabled = 0;
    std::vector<std::pair<Text, int32_t>> options;  // name, disabled
    CDB_PluginStringData limit{0, 0, 8, 0, u"alphanumeric", 0, 0};
    CDB_PluginRangeData range{0, 1, 99, 1, 2};  // two digits after the point
  };
  std::vector<Item> items;
  int releases = 0, writes = 0;
  std::deque<CDB_PluginItemRecord> itemRecords;
  std::deque<CDB_PluginItemInfo> infos;
  std::deque<CDB_PluginOptionRecord> options;

  Item* find(const Text& n) {
    for (auto& i : items)
      if (i.name == n) return &i;
    return nullptr;
  }
  void openPlugin(const Text&) override {}
  CDB_PluginItemRecord* listItems(const Text&) override {
    CDB_PluginItemRecord* next = nullptr;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      itemRecords.push_back({nullptr, next, it->name.c_str(), nullptr, it->value.c_str(), it->hidden, 5,
                             it->kind.c_str(), it->resettable, 0});
      next = &itemRecords.back();
    }
    return next;
  }
  int32_t setItemValue(const Text&, const Text& item, const Text& value) override {
    ++writes;
    if (Item* i = find(item)) i->value = value;
    return 1;
  }
  CDB_PluginItemInfo* getItemInfo(const Text&, const Text& item) override {
    Item* i = find(item);
    if (!i) return nullptr;
    void* kindData = nullptr;
    if (i->kind == u"pickone") {
      CDB_PluginOptionRecord* next = nullptr;
      for (auto it = i->options.rbegin(); it != i->options.rend(); ++it) {
        options.push_back({nullptr, next, it->first.c_str(), nullptr, it->second, 0, nullptr, nullptr});
        next = &options.back();
      }
      kindData = next;
    } else if (i->kind == u"string" || i->kind == u"table") {
      kindData = &i->limit;
    } else if (i->kind == u"range") {
      kindData = &i->range;
    }
    infos.push_back({nullptr, nullptr, i->value.c_str(), i->disabled, 0, i->kind.c_str(), kindData,
                     int32_t(i->options.size()), 0, nullptr});
    return &infos.back();
  }
  void checkItem(const Text&, const Text& item, int32_t* result) override {
    checked.push_back(item);
    *result = find(item) ? 1 : 0;
  }
  TextList checked;
  void releaseRecord(const Text&, void*) override { ++releases; }
};

struct PluginFixture : ::testing::Test {
  FakePluginHost host;
  PluginAccess access{u"watermark", &host};
  ItemTable table;
  void SetUp() override {
    FakePluginHost::Item pick{u"wm_type", u"pickone", u"a"};
    pick.options = {{u"a", 0}, {u"b", 1}};
    FakePluginHost::Item str{u"wm_text", u"string", u"draft"};
    str.resettable = 2;  // only 1 counts as set
    FakePluginHost::Item rng{u"wm_angle", u"range", u"45"};
    rng.disabled = 1;
    host.items = {pick, str, rng, {u"wm_other", u"bitmap", u""}};
    for (auto& item : access.makeItems(table)) table.add(std::move(item));
  }
};

}  // namespace

TEST_F(PluginFixture, DefinitionsBecomeItemsOfTheirKind) {
  EXPECT_EQ(table.size(), 3u);  // the unknown kind makes nothing
  EXPECT_EQ(host.releases, 1);
  CapsItem* pick = table.find(u"wm_type");
  ASSERT_TRUE(pick);
  EXPECT_TRUE(pick->isPluginItem());
  EXPECT_EQ(pick->getKind(), u"pickone");
  EXPECT_EQ(pick->getOrder(), 5);
  host.find(u"wm_type")->value.assign(1, u'b');  // changed inside the plug-in
  EXPECT_EQ(pick->getCurrentValue(), u"b");
  EXPECT_TRUE(pick->refresh());
  Bytes b;
  StreamWriter w(b);
  EXPECT_TRUE(pick->serialize(w));
  EXPECT_TRUE(b.empty());  // plug-in items are not cached

  FakePluginHost none;
  PluginAccess empty(u"x", &none);
  EXPECT_TRUE(empty.makeItems(table).empty());
  EXPECT_EQ(none.releases, 1);
}

TEST_F(PluginFixture, ChecksGoAgainstAFreshDescription) {
  CapsItem* pick = table.find(u"wm_type");
  EXPECT_FALSE(pick->setValue(u"b", 0));  // disabled option
  EXPECT_EQ(host.writes, 0);
  EXPECT_TRUE(pick->setValue(u"b", 1));
  EXPECT_FALSE(pick->setValue(u"c", 1));
  EXPECT_TRUE(pick->hasOption(u"a"));

  CapsItem* text = table.find(u"wm_text");
  EXPECT_FALSE(text->setValue(u"abcdefghij", 0));
  EXPECT_FALSE(text->setValue(u"abcdefghij", 1));
  EXPECT_TRUE(text->setValue(u"abcdefghij", 2));
  EXPECT_EQ(host.find(u"wm_text")->value, u"abcdefgh");
  for (int32_t mode : {0, 1, 2}) EXPECT_FALSE(text->setValue(u"a b", mode));
  EXPECT_FALSE(text->resetToDefault());  // resettable flag 2 is not set

  CapsItem* angle = table.find(u"wm_angle");
  EXPECT_FALSE(angle->setValue(u"30", 0));  // the item is disabled
  EXPECT_TRUE(angle->setValue(u"30", 1));
  EXPECT_FALSE(angle->setValue(u"100", 1));
  auto d = angle->getDescription();
  EXPECT_TRUE(d->disabled);
  EXPECT_EQ(d->kindData.range.maxValue, 99);
  EXPECT_EQ(d->kindData.range.magnification, 100);  // the plug-in's digits as a power of ten
  EXPECT_EQ(d->defaultValue, u"45");
}

// A plug-in's table: rows of as many cells as its description's columns,
// between its fewest and most rows, asked afresh at every check; a device
// setting is refused while the plug-in disables the item.
TEST(PluginTableItem, RowsAreCheckedAgainstTheFreshDescription) {
  FakePluginHost host;
  FakePluginHost::Item rows{u"wm_rows", u"table", u"a:b;"};
  rows.limit = CDB_PluginStringData{0, 1, 2, 0, u"x:y", 0, 0};  // 1 to 2 rows of two cells
  host.items = {rows};
  PluginAccess access{u"watermark", &host};
  ItemTable table;
  for (auto& item : access.makeItems(table)) table.add(std::move(item));
  CapsItem* item = table.find(u"wm_rows");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->getKind(), u"table");
  const struct {
    const char16_t* value;
    bool taken;
  } cases[] = {
      {u"c:d;", true},           {u"c:d;e:f;", true},
      {u"c:d;e:f;g:h;", false},  // more rows than the most
      {u"", false},              // fewer than the fewest
      {u"c;", false},            // a row of one cell
      {u"c:d;e:f", false},       // a last row without its end counts a cell short
  };
  for (const auto& c : cases) {
    const Text before = host.find(u"wm_rows")->value;
    EXPECT_EQ(item->setValue(c.value, 0), c.taken) << WideToUtf8(c.value);
    EXPECT_EQ(host.find(u"wm_rows")->value, c.taken ? Text(c.value) : before) << WideToUtf8(c.value);
  }
  // The plug-in changes its limits: the next check follows them.
  host.find(u"wm_rows")->limit.maxLength = 3;
  EXPECT_TRUE(item->setValue(u"c:d;e:f;g:h;", 0));

  // Device settings become the default while the item is free, never while
  // the plug-in disables it.
  EXPECT_TRUE(item->setDefaultValue(u"p:q;"));
  EXPECT_EQ(host.find(u"wm_rows")->value, u"p:q;");
  host.find(u"wm_rows")->disabled = 1;
  EXPECT_FALSE(item->setDefaultValue(u"r:s;"));
  EXPECT_EQ(host.find(u"wm_rows")->value, u"p:q;");
  EXPECT_FALSE(item->setValue(u"r:s;", 0));
  EXPECT_TRUE(item->setValue(u"r:s;", 1));  // a forced set is checked against the limits only
}

TEST_F(PluginFixture, AChangeRefreshesTheOtherItemsOfThePlugin) {
  table.recomputeAll();
  table.recomputeAfterChange({});
  host.checked.clear();
  ASSERT_TRUE(table.find(u"wm_type")->setValue(u"a", 1));
  table.recomputeAfterChange({u"wm_type"});
  // The plug-in keeps its items consistent with each other: each is asked again.
  std::sort(host.checked.begin(), host.checked.end());
  EXPECT_EQ(host.checked, (TextList{u"wm_angle", u"wm_text", u"wm_type"}));
  TextList names;
  table.find(u"wm_text")->collectDependencies(names);
  EXPECT_EQ(names, (TextList{u"wm_type", u"wm_angle"}));
}

TEST(PluginItems, LoaderAddsThemAfterTheBuiltInItems) {
  MetricLocale metric;
  FakePluginHost host;
  host.items = {{u"wm_text", u"string", u"x"}};
  PluginAccess access(u"watermark", &host);
  FakePrinterData data;
  ItemTable items;
  bool customized;
  PsdLoader loader(PrinterDataAccessor(data.record()));
  loader.setModulePath(sampleModulePath());
  ASSERT_TRUE(loader.load(kSampleModel, items, customized, {&access}));
  EXPECT_TRUE(items.find(u"wm_text"));
  // The cache holds only what the package produced.
  ItemTable again;
  PsdLoader second(PrinterDataAccessor(data.record()));
  second.setModulePath(sampleModulePath());
  ASSERT_TRUE(second.load(kSampleModel, again, customized, {}));
  EXPECT_TRUE(second.usedCache());
  EXPECT_FALSE(again.find(u"wm_text"));
}

namespace {
// A feature lock's value: allows only its own text, counts its applications.
struct LockedValue : FixedValue {
  LockedValue(Text text, int* applied) : text_(std::move(text)), applied_(applied) {}
  Text fixedText() const override { return text_; }
  bool allows(const Text& value) const override { return value == text_; }
  bool applyToItem(CapsItem&) override {
    ++*applied_;
    return true;
  }
  void lockDescription(ItemDescription&) const override {}
  Text text_;
  int* applied_;
};

void lock(CapsItem* item, const Text& text, int* applied) {
  std::unique_ptr<FixedValue> fixed(new LockedValue(text, applied));
  ASSERT_TRUE(item->setFixedValue(fixed));
}
}  // namespace

TEST_F(PluginFixture, FixedValuesAndADisabledDescription) {
  int applied = 0;
  CapsItem* pick = table.find(u"wm_type");
  // Unlocked: a refresh the plug-in does not confirm fails.
  host.items[0].name = u"gone";
  EXPECT_FALSE(pick->refresh());
  host.items[0].name = u"wm_type";
  lock(pick, u"a", &applied);
  EXPECT_FALSE(pick->setValue(u"b", 1));  // not the locked value
  EXPECT_EQ(host.writes, 0);
  EXPECT_TRUE(pick->setValue(u"a", 1));
  EXPECT_TRUE(pick->refresh());  // the plug-in confirms the item
  EXPECT_EQ(applied, 0);
  host.items[0].name = u"gone";
  EXPECT_TRUE(pick->refresh());  // else the locked value is applied
  EXPECT_EQ(applied, 1);
  host.items[0].name = u"wm_type";
  Text value = u"c";
  TextList values{u"b", u"c", u"a"};
  pick->filterFixedValue(value, values);
  EXPECT_EQ(value, u"");
  EXPECT_EQ(values, (TextList{u"b", u"a"}));  // what the plug-in lists, disabled or not

  CapsItem* text = table.find(u"wm_text");
  lock(text, u"draft", &applied);
  for (int32_t mode : {0, 1, 2}) EXPECT_FALSE(text->setValue(u"draft", mode)) << mode;
  values = {u"x"};
  value = u"draft";
  EXPECT_TRUE(text->filterFixedValue(value, values));
  EXPECT_TRUE(values.empty());
  value = u"a b";
  EXPECT_FALSE(text->filterFixedValue(value, values));

  // A pick-one whose whole description is disabled: mode 0 refuses every
  // value, mode 1 takes a known option.
  host.items[0].disabled = 1;
  CapsItem* other = table.find(u"wm_type");
  const int writes = host.writes;
  EXPECT_FALSE(other->setValue(u"a", 0));
  EXPECT_EQ(host.writes, writes);
  EXPECT_TRUE(other->setValue(u"a", 1));
}
