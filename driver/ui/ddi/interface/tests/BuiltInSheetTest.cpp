// The items of the built-in sheet over a scripted capabilities database: what
// each kind of item shows, what a user's change writes, how the other items
// follow, and which tree files are taken.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BuiltInGui.h"
#include "CapsDBIF.h"
#include "CdbRecords.h"
#include "CpsuiOptions.h"

namespace {

// A database of a few items whose records the test changes at will.
class ScriptedCapsDB : public CapsDBIF {
 public:
  // One scripted item. Its kind decides which of the later fields getItem reads: options and
  // optionFlags for "pickone", maxLength for "string", minValue and maxValue for "range". Any
  // other kind, such as "table", yields a record without a kind record.
  struct Item {
    std::u16string kind;
    std::u16string current;
    bool disabled = false, locked = false, hidden = false;
    std::vector<std::u16string> options;
    std::vector<std::pair<bool, bool>> optionFlags;  // disabled, locked
    int32_t minValue = 0, maxValue = 0, maxLength = 0;
  };
  std::map<std::u16string, Item> items;
  // Each accepted write as "name=value", in call order. The tests clear it before a change, so it
  // holds what that one change wrote.
  std::vector<std::u16string> writes;
  // Goes up with each record handed out and down with each releaseList, so 0 means that they
  // balance. An unknown name hands out nothing and isn't counted.
  int outstanding = 0;
  // What a written value does to other items.
  std::function<void(const std::u16string&, const std::u16string&)> onWrite;

  // Builds a new record from the item's state at the time of the call. A later change to items
  // doesn't reach records already handed out, so a caller sees it only by asking again.
  CdbItemRecord* getItem(const char16_t* name) override {
    auto found = items.find(name);
    if (found == items.end()) return nullptr;
    ++outstanding;
    // The record lives on the heap because its C-style pointers lead into its own strings and
    // vectors. Moving the unique_ptr into the deque later leaves them all where they are.
    auto record = std::make_unique<Record>();
    const Item& item = found->second;
    record->name = found->first;
    record->kindText = item.kind;
    record->current = item.current;
    CdbItemRecord& r = record->item;
    r.tag = kTagItem;
    r.name = record->name.data();
    r.currentValue = record->current.data();
    r.kind = record->kindText.data();
    r.disabled = item.disabled;
    r.locked = item.locked;
    r.hidden = item.hidden;
    if (item.kind == u"pickone") {
      record->optionNames = item.options;
      // Sized once before any address is taken: the next pointers refer to elements of this vector
      // and growing it would leave them dangling.
      record->picks.resize(item.options.size());
      for (size_t i = 0; i < item.options.size(); ++i) {
        CdbPickOneRecord& p = record->picks[i];
        p.tag = kTagPick;
        p.name = record->optionNames[i].data();
        // Links the options in order and ends with null. Three options give 0 -> 1 -> 2 -> null.
        p.next = i + 1 < item.options.size() ? &record->picks[i + 1] : nullptr;
        // optionFlags may be shorter than options; an option without an entry stays enabled and
        // unlocked.
        if (i < item.optionFlags.size()) {
          p.disabled = item.optionFlags[i].first;
          p.locked = item.optionFlags[i].second;
        }
      }
      r.kindRecord = record->picks.empty() ? nullptr : &record->picks[0];
      r.optionCount = static_cast<int32_t>(item.options.size());
    } else if (item.kind == u"string") {
      record->string = CdbStringRecord{kTagStrn, 0, item.maxLength, nullptr, 0, 0};
      r.kindRecord = &record->string;
    } else if (item.kind == u"range") {
      record->range = CdbRangeRecord{kTagRang, item.minValue, item.maxValue, 1, 1};
      r.kindRecord = &record->range;
    }
    // The address is taken before the move, which leaves record null.
    CdbItemRecord* out = &record->item;
    records.push_back(std::move(record));
    return out;
  }
  // Only counts. The records stay in the deque until the database is destroyed, so a forgotten
  // release shows in outstanding and nowhere else.
  bool releaseList(void*) override {
    --outstanding;
    return true;
  }
  // The item is changed before onWrite runs, so the hook sees the new value and can set the flags
  // of other items as a constraint would. An unknown name returns false and leaves no trace in
  // writes.
  bool setItemCurrentValue(const char16_t* name, const char16_t* value, uint32_t flag) override {
    EXPECT_EQ(0u, flag);
    auto found = items.find(name);
    if (found == items.end()) return false;
    writes.push_back(std::u16string(name) + u"=" + value);
    found->second.current = value;
    if (onWrite) onWrite(name, value);
    return true;
  }
  CdbNameRecord* getExtendDLLFileNameList() override { return nullptr; }
  CdbNameRecord* getFeatureNameList() override { return nullptr; }
  CdbNameRecord* getOptionNameList() override { return nullptr; }
  CdbNameRecord* getAttributeNameList() override { return nullptr; }
  char16_t* getItemCurrentValue(const char16_t*) override { return nullptr; }
  CdbItemStaticInfoRecord* getItemStaticInfo(const char16_t*) override { return nullptr; }
  CdbDataItemRecord* getDataItemList(const char16_t*) override { return nullptr; }
  bool releaseStream(char16_t*) override { return true; }
  bool releaseItem(void*) override { return true; }
  bool releaseInfo(void*) override { return true; }
  bool setMultiItemCurrentValue(const char16_t*) override { return true; }
  bool resetItemCurrentValue(const char16_t*) override { return true; }
  bool resetMultiItemCurrentValue(const char16_t*) override { return true; }
  uint32_t doUpdateNow() override { return 0; }
  const char16_t* getModelName() override { return u"model"; }

 private:
  // Owns everything the pointers in item refer to, so the three live and die together with the
  // handed-out record.
  struct Record {
    CdbItemRecord item{};
    std::u16string name, kindText, current;
    std::vector<std::u16string> optionNames;
    std::vector<CdbPickOneRecord> picks;
    CdbStringRecord string{};
    CdbRangeRecord range{};
  };
  std::deque<std::unique_ptr<Record>> records;
};

// The OPTITEM that an option is built on. The option keeps working on this entry after it is made,
// so the entry must not move while the tree is in use.
struct Shown {
  std::unique_ptr<CpsuiOption> option;
  OPTITEM entry{};
};

// Four items, one per case: a list, an edit box, a number and a kind without a control. A test
// changes them in caps before show(), because the options read the database when they are made.
class Items : public ::testing::Test {
 protected:
  void SetUp() override {
    // The values follow the field order of Item, the last three being minValue, maxValue and
    // maxLength. "name" thus starts with six characters where four are allowed, and "copies" runs
    // from 0 to 999.
    caps.items[u"paper"] = {u"pickone", u"a4", false, false, false, {u"a4", u"a3", u"letter"}, {}, 0, 0, 0};
    caps.items[u"name"] = {u"string", u"abcdef", false, false, false, {}, {}, 0, 0, 4};
    caps.items[u"copies"] = {u"range", u"3", false, false, false, {}, {}, 0, 999, 0};
    caps.items[u"memo"] = {u"table", u"", false, false, false, {}, {}, 0, 0, 0};
  }
  // The options of the items in this order, in one tree.
  void show(const std::vector<std::u16string>& names) {
    shown.clear();
    // All entries exist before the first option gets the address of one. Appending them inside the
    // loop could move those already in use.
    shown.resize(names.size());
    tree.setItemNames(names);
    for (size_t i = 0; i < names.size(); ++i) {
      auto option = OptionFactory::makeOption(&caps, nullptr, names[i], &shown[i].entry);
      tree.add(names[i], std::move(option));
    }
  }
  OPTITEM& entry(size_t i) { return shown[i].entry; }

  // Declared before the tree, so it is destroyed after the tree and the options that were made
  // with it.
  ScriptedCapsDB caps;
  CpsuiTree tree;
  std::vector<Shown> shown;
};

TEST_F(Items, EachKindFillsItsEntry) {
  caps.items[u"paper"].current = u"tabloid";  // matches no option
  // One pair per option: a4 is free, a3 disabled and letter locked. The option flags checked below
  // tell the last two apart: the disabled one carries more than OPTPF_DISABLED.
  caps.items[u"paper"].optionFlags = {{false, false}, {true, false}, {false, true}};
  caps.items[u"copies"].current = u"abc";
  caps.items[u"name"].maxLength = 0x7FFFFFFF;  // the buffer size must not wrap
  caps.items[u"name"].current = u"ab";
  caps.items[u"memo"].hidden = true;
  caps.items[u"memo"].locked = true;
  show({u"paper", u"name", u"copies", u"memo", u"unknown"});
  EXPECT_EQ(0, caps.outstanding) << "every record released";

  const OPTITEM& paper = entry(0);
  EXPECT_EQ(88, paper.cbSize);
  EXPECT_EQ(1, paper.Level);
  EXPECT_EQ(std::u16string(u"paper"), paper.pName) << "no wording: the name";
  EXPECT_EQ(std::u16string(u"paper"), reinterpret_cast<const char16_t*>(paper.UserData));
  EXPECT_EQ(DWORD(OPTIF_CALLBACK | OPTIF_CHANGED), paper.Flags) << "its options' flags were set";
  EXPECT_EQ(0, paper.Sel) << "an unknown current value shows the first option";
  ASSERT_NE(nullptr, paper.pOptType);
  EXPECT_EQ(48, paper.pOptType->cbSize);
  EXPECT_EQ(TVOT_LISTBOX, paper.pOptType->Type);
  ASSERT_EQ(3, paper.pOptType->Count);
  EXPECT_EQ(std::u16string(u"letter"), paper.pOptType->pOptParam[2].pData);
  EXPECT_EQ(0, paper.pOptType->pOptParam[0].Flags);
  EXPECT_EQ(0x0A, paper.pOptType->pOptParam[1].Flags);
  EXPECT_EQ(OPTPF_DISABLED, paper.pOptType->pOptParam[2].Flags);

  const OPTITEM& name = entry(1);
  ASSERT_NE(nullptr, name.pOptType);
  EXPECT_EQ(TVOT_EDITBOX, name.pOptType->Type);
  // IconID of the second parameter is the size of the edit buffer, terminator included. The huge
  // maxLength is first cut to kMaxLength, since adding 1 to 0x7FFFFFFF would overflow 32 signed
  // bits.
  EXPECT_EQ(ULONG_PTR(EditBoxOption::kMaxLength) + 1, name.pOptType->pOptParam[1].IconID);
  EXPECT_EQ(std::u16string(u"ab"), name.pSel);

  EXPECT_EQ(nullptr, entry(2).pOptType) << "a range whose value is no number has no control";
  EXPECT_EQ(nullptr, entry(3).pOptType);
  // A locked item shows 0x2020 where a disabled one shows 0x1020, as the test of the following
  // items expects.
  EXPECT_EQ(DWORD(OPTIF_CALLBACK | OPTIF_HIDE | 0x2020), entry(3).Flags);
  EXPECT_EQ(0, entry(4).cbSize) << "an unknown item keeps a cleared entry";
  EXPECT_EQ(nullptr, tree.option(u"unknown"));
}

// Plays the user by editing the entry and then calling onSelChanged. The rows share one tree, so
// their order matters: the last finds "copies" at 0 only because the row before wrote it.
TEST_F(Items, UserChangesWriteTheirValues) {
  show({u"paper", u"name", u"copies"});
  EXPECT_EQ(std::u16string(u"abcd"), entry(1).pSel) << "cut to the maximum length";
  EXPECT_EQ(ULONG_PTR(5), entry(1).pOptType->pOptParam[1].IconID);
  EXPECT_EQ(3, entry(2).Sel);
  // For a range the second parameter carries the limits, the minimum in IconID and the maximum in
  // lParam.
  EXPECT_EQ(ULONG_PTR(0), entry(2).pOptType->pOptParam[1].IconID);
  EXPECT_EQ(LPARAM(999), entry(2).pOptType->pOptParam[1].lParam);

  // A change to an edit box has a text and ignores sel; with a null text it is sel that goes into
  // the entry.
  struct Change {
    size_t item;
    LONG sel;
    const char16_t* text;
    std::vector<std::u16string> writes;
  };
  const Change changes[] = {
      {0, 1, nullptr, {u"paper=a3"}},
      {1, 0, u"", {}},  // a cleared edit box writes nothing
      {1, 0, u"xy", {u"name=xy"}},
      {2, 5, nullptr, {u"copies=5"}},
      {2, 0, nullptr, {u"copies=0"}},  // 0 is a value like any other
      {2, 0, nullptr, {}},             // unchanged: nothing again
  };
  for (const Change& c : changes) {
    caps.writes.clear();
    OPTITEM& e = entry(c.item);
    // Cleared first, so that the flag found afterwards comes from this change.
    e.Flags &= ~OPTIF_CHANGED;
    if (c.text) {
      const std::u16string text(c.text);
      // copy() adds no terminator, hence the next line. The buffer of "name" has five units, four
      // characters and the terminator, so no text in the table may be longer than four.
      text.copy(e.pSel, 4);
      e.pSel[text.size()] = 0;
    } else {
      e.Sel = c.sel;
    }
    tree.onSelChanged(&e);
    EXPECT_EQ(c.writes, caps.writes) << "item " << c.item << " sel " << c.sel;
    // The flag and the write go together: a change that writes nothing, such as the cleared edit
    // box, must not mark its entry as changed.
    EXPECT_EQ(!c.writes.empty(), (e.Flags & OPTIF_CHANGED) != 0);
  }
  EXPECT_EQ(0, caps.outstanding);
}

// Both items are plain "string" items like "name", so it is by their names that they are treated
// as secrets. The mask fills the box, eight stars for length 8 and four for length 4, and so
// doesn't tell the secret's own length: "98" shows as "****".
TEST_F(Items, ASecretShowsMaskedAlsoOnceTyped) {
  caps.items[u"password"] = {u"string", u"2468", false, false, false, {}, {}, 0, 0, 8};
  caps.items[u"loginpassword"] = {u"string", u"", false, false, false, {}, {}, 0, 0, 4};
  show({u"password", u"loginpassword"});
  EXPECT_EQ(std::u16string(u"********"), entry(0).pSel);
  EXPECT_EQ(std::u16string(), entry(1).pSel) << "no secret: nothing to mask";

  const struct {
    size_t item;
    // With null the mask itself is still in the box when the change arrives. It must not be taken
    // for typed text, or the stars would be written as the new password.
    const char16_t* typed;  // null: the box left as it shows
    std::vector<std::u16string> writes;
    const char16_t* shown;
  } cases[] = {
      {0, nullptr, {}, u"********"},
      {0, u"1357", {u"password=1357"}, u"********"},
      {0, nullptr, {}, u"********"},
      {1, u"98", {u"loginpassword=98"}, u"****"},  // the mask cut to the box's length
      {1, nullptr, {}, u"****"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    caps.writes.clear();
    OPTITEM& e = entry(c.item);
    if (c.typed) {
      const std::u16string text(c.typed);
      text.copy(e.pSel, text.size());
      // The terminator cuts off what is left of the mask: "1357" typed over eight stars would
      // otherwise read "1357****".
      e.pSel[text.size()] = 0;
    }
    tree.onSelChanged(&e);
    EXPECT_EQ(c.writes, caps.writes);
    EXPECT_EQ(std::u16string(c.shown), e.pSel);
  }
  // Only the display is masked; the database has the text as typed.
  EXPECT_EQ(u"1357", caps.items[u"password"].current);
  EXPECT_EQ(0, caps.outstanding);
}

// A change reaches the items after the changed one at once, while those before it catch up at the
// next change of any item. With the order copies, paper, name, a change of paper updates name
// immediately and copies only when name is edited.
TEST_F(Items, OtherItemsFollowInTheTreeOrder) {
  // Choosing a3 disables "name" (after paper) and "copies" (before paper).
  caps.onWrite = [&](const std::u16string& item, const std::u16string& value) {
    // Without this, the later edits of "name" would run the lines below with a value other than a3
    // and lift the restrictions.
    if (item != u"paper") return;
    caps.items[u"name"].disabled = caps.items[u"copies"].disabled = value == u"a3";
    // The third pair is letter, which is disabled as long as a3 is chosen.
    caps.items[u"paper"].optionFlags = {{false, false}, {false, false}, {value == u"a3", false}};
  };
  show({u"copies", u"paper", u"name"});
  entry(1).Sel = 1;
  tree.onSelChanged(&entry(1));
  EXPECT_EQ(DWORD(OPTIF_CALLBACK | OPTIF_CHANGED | 0x1020), entry(2).Flags) << "later: at once";
  EXPECT_EQ(DWORD(OPTIF_CALLBACK), entry(0).Flags) << "earlier: not yet";
  EXPECT_EQ(0, entry(1).pOptType->pOptParam[2].Flags) << "its own options are not read again";
  // The next change refreshes the earlier item too; unchanged ones lose the flag.
  entry(2).Flags &= ~OPTIF_CHANGED;
  // Two characters over "abcd" give "zzcd", since the old terminator stays. The text only has to
  // differ from the current value, so that the change is a real one.
  std::u16string(u"zz").copy(entry(2).pSel, 2);
  tree.onSelChanged(&entry(2));
  EXPECT_EQ(DWORD(OPTIF_CALLBACK | OPTIF_CHANGED | 0x1020), entry(0).Flags);
  EXPECT_EQ(DWORD(OPTIF_CHANGED), entry(1).Flags & OPTIF_CHANGED) << "one of its options changed";
  EXPECT_EQ(0x0A, entry(1).pOptType->pOptParam[2].Flags);
  // Back to a4: the warning goes, the flag says so once.
  entry(1).Sel = 0;
  tree.onSelChanged(&entry(1));
  EXPECT_EQ(DWORD(OPTIF_CALLBACK | OPTIF_CHANGED), entry(2).Flags);
  // Again only a differing text is needed, here "qzcd"; this change is what lets the earlier
  // "copies" follow the return to a4.
  std::u16string(u"q").copy(entry(2).pSel, 1);
  tree.onSelChanged(&entry(2));
  EXPECT_EQ(DWORD(OPTIF_CALLBACK | OPTIF_CHANGED), entry(0).Flags);
}

// A file is taken when at least one group lists an item, and groups that list none are left out.
// The first row gives b a higher order than a, but the expected names follow the map's key order,
// not the order field.
TEST(CpsuiTreeFile, GroupsWithItemsAreTakenAndTheRestIgnored) {
  struct Case {
    const char* text;
    bool taken;
    std::vector<std::string> groups;
  };
  const Case cases[] = {
      {R"({"b":{"order":2,"items":["duplex"]},"a":{"order":1,"level":1,"icon":3,"items":["documentsize",7]}})",
       true,
       {"a", "b"}},
      // The last group by byte order lists nothing: the others still count.
      {R"({"a":{"items":["duplex"]},"z":{"items":[]}})", true, {"a"}},
      {R"({"a":{"items":"duplex"},"b":{"order":"x"}})", false, {}},
      {R"({})", false, {}},
      {R"([1,2])", false, {}},
      {R"({"a":{"items":["x"])", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    // A new map for each row, so that no group of an earlier text can be counted for this one.
    std::map<std::u16string, CpsuiGroup> groups;
    EXPECT_EQ(c.taken, OptionFactory::parseTree(std::vector<uint8_t>(text.begin(), text.end()), groups)) << text;
    std::vector<std::string> names;
    for (const auto& g : groups) names.emplace_back(g.first.begin(), g.first.end());
    EXPECT_EQ(c.groups, names) << text;
  }
  std::map<std::u16string, CpsuiGroup> groups;
  // The number among the items is skipped and the names around it keep their order.
  const std::string text = R"({"a":{"order":1,"level":2,"icon":3,"items":["documentsize",7,"duplex"]}})";
  ASSERT_TRUE(OptionFactory::parseTree(std::vector<uint8_t>(text.begin(), text.end()), groups));
  // operator[] would add an empty group if "a" were absent; the field checks below would then fail
  // on its values.
  const CpsuiGroup& a = groups[u"a"];
  EXPECT_EQ(1, a.order);
  EXPECT_EQ(2, a.level);
  EXPECT_EQ(3, a.icon);
  EXPECT_EQ((std::vector<std::u16string>{u"documentsize", u"duplex"}), a.items);
}

// Drives the callback as the property sheet does, first with a selection change, then with apply,
// and last with calls that it has to ignore.
TEST(BuiltInCallback, SelectionChangesAndApplyReachTheTreeAndTheSheet) {
  struct Delegate : UpdateDelegateIF {
    std::vector<bool> results;
    void update(bool applied, LPARAM, LPARAM) override { results.push_back(applied); }
  } delegate;
  ScriptedCapsDB caps;
  caps.items[u"copies"] = {u"range", u"1", false, false, false, {}, {}, 1, 9, 0};
  CpsuiTree tree;
  tree.setItemNames({u"copies"});
  OPTITEM entry{};
  tree.add(u"copies", OptionFactory::makeOption(&caps, nullptr, u"copies", &entry));
  // The callback gets this record only as a number in UserData and reads it by its layout, so the
  // order and the types of these members must match what onCallback expects.
  struct Record {
    CpsuiTree* tree;
    UpdateDelegateIF* delegate;
    void (*call)(void*, int, LPARAM, LPARAM);
  } record{&tree, &delegate, CallUpdateDelegate};
  CPSUICBPARAM param{};
  param.cbSize = sizeof param;
  param.UserData = reinterpret_cast<ULONG_PTR>(&record);
  param.pCurItem = &entry;
  // 4 lies within 1 to 9 and differs from the current 1, so it is a change that gets written.
  entry.Sel = 4;
  param.Reason = CPSUICB_REASON_SEL_CHANGED;
  // This answer tells the property sheet to refresh the entries that have OPTIF_CHANGED set.
  EXPECT_EQ(CPSUICB_ACTION_OPTIF_CHANGED, BuiltInGui::onCallback(&param));
  EXPECT_EQ(std::vector<std::u16string>{u"copies=4"}, caps.writes);
  param.Reason = CPSUICB_REASON_APPLYNOW;
  EXPECT_EQ(CPSUICB_ACTION_NONE, BuiltInGui::onCallback(&param));
  EXPECT_EQ(std::vector<bool>{true}, delegate.results);
  param.Reason = CPSUICB_REASON_SETACTIVE;
  EXPECT_EQ(CPSUICB_ACTION_NONE, BuiltInGui::onCallback(&param));
  param.UserData = 0;
  EXPECT_EQ(CPSUICB_ACTION_NONE, BuiltInGui::onCallback(&param));
  EXPECT_EQ(CPSUICB_ACTION_NONE, BuiltInGui::onCallback(nullptr));
  // Still the one result from apply: neither the other reason, the zero UserData nor the null
  // parameter reached the delegate.
  EXPECT_EQ(1u, delegate.results.size());
}

}  // namespace
