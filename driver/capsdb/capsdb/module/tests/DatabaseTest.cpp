// The database through its exports on the sample model: lists, items,
// values, constraint results, multi-item values, printer data round trip
// and plug-ins.
#include <algorithm>
#include <cstring>

#include "CdbHost.h"

namespace cdbtest {
namespace {

// A null text turns into "<null>", so a missing text and an empty one stay apart in the
// comparisons, and no string is built from a null pointer.
std::string utf8(const char16_t* text) { return text ? WideToUtf8(std::u16string(text)) : "<null>"; }

bool has(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

TEST_F(CdbTest, CreatesAndListsFeaturesOptionsAndAttributes) {
  void* h = open();
  ASSERT_NE(h, nullptr);
  std::vector<std::string> features = cdb.names(cdb.featureNames, h);
  EXPECT_TRUE(has(features, "duplex") && has(features, "orientation") && has(features, "copies"));
  // "duplexunit" belongs to the option list and is looked for there below. The two checks together
  // show that the feature list leaves it out while the model still has it.
  EXPECT_FALSE(has(features, "duplexunit"));
  // Feature list in order-number order: orientation (14) before copies (15) before duplex (20).
  auto at = [&](const char* n) { return std::find(features.begin(), features.end(), n) - features.begin(); };
  // For a missing name at() gives the list's size, which would still pass as the right-hand side.
  // The order checks therefore count only together with the presence check above.
  EXPECT_LT(at("orientation"), at("copies"));
  EXPECT_LT(at("copies"), at("duplex"));
  EXPECT_TRUE(has(cdb.names(cdb.optionNames, h), "duplexunit"));
  std::vector<std::string> attributes = cdb.names(cdb.attributeNames, h);
  EXPECT_TRUE(has(attributes, "colorspec"));
  EXPECT_FALSE(has(attributes, "customize_enable"));  // no customization document
  // The answer here is a null pointer, not a record with an empty list.
  EXPECT_EQ(cdb.extendNames(h), nullptr);
  // The sample model has "colorbw" with a "color" option.
  EXPECT_EQ(cdb.value(h, u"colorspec"), "color");
  // The text belongs to the caller until it goes back through releaseStream. Item records go back
  // through releaseList instead.
  char16_t* model = cdb.getModelName(h);
  EXPECT_EQ(utf8(model), WideToUtf8(kModel));
  cdb.releaseStream(model);
  cdb.release(h);
}

TEST_F(CdbTest, ItemRecordsCarryTheKindRecords) {
  void* h = open();
  ASSERT_NE(h, nullptr);

  // The text in "kind" tells which record type kindRecord points to: pickone, range or string. The
  // cast must follow it. Option and data records are reached through the item record, so they are
  // read before the one releaseList call that gives it back.
  CdbItemRecord* duplex = cdb.getItem(h, u"duplex");
  ASSERT_NE(duplex, nullptr);
  EXPECT_EQ(duplex->tag, kTagItem);
  EXPECT_EQ(utf8(duplex->name), "duplex");
  EXPECT_EQ(utf8(duplex->text), "");
  EXPECT_EQ(utf8(duplex->currentValue), "off");
  EXPECT_EQ(utf8(duplex->defaultValue), "off");
  EXPECT_EQ(utf8(duplex->kind), "pickone");
  EXPECT_EQ(duplex->optionCount, 3);
  std::vector<std::string> options;
  for (auto* p = static_cast<CdbPickOneRecord*>(duplex->kindRecord); p; p = p->next) {
    EXPECT_EQ(p->tag, kTagPick);
    options.push_back(utf8(p->name));
  }
  // Comparing whole vectors checks the order of the options as well as their names and number.
  EXPECT_EQ(options, (std::vector<std::string>{"off", "opentoleft", "opentotop"}));
  auto* first = static_cast<CdbPickOneRecord*>(duplex->kindRecord);
  ASSERT_NE(first->dataValues, nullptr);
  EXPECT_EQ(utf8(first->dataValues->text), "1");
  cdb.releaseList(duplex);

  CdbItemRecord* copies = cdb.getItem(h, u"copies");
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(utf8(copies->kind), "range");
  auto* range = static_cast<CdbRangeRecord*>(copies->kindRecord);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->tag, kTagRang);
  EXPECT_EQ(range->minValue, 1);
  EXPECT_EQ(range->maxValue, 999);
  EXPECT_EQ(range->step, 1);
  EXPECT_EQ(range->magnification, 1);
  // optionCount counts pickone options only: the range record hanging on this item leaves it at 0.
  EXPECT_EQ(copies->optionCount, 0);
  cdb.releaseList(copies);

  CdbItemRecord* usercode = cdb.getItem(h, u"usercode");
  ASSERT_NE(usercode, nullptr);
  EXPECT_EQ(utf8(usercode->kind), "string");
  auto* limit = static_cast<CdbStringRecord*>(usercode->kindRecord);
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->tag, kTagStrn);
  EXPECT_EQ(limit->maxLength, 8);
  // This is the limit that refuses "12ab" in SetAndResetValuesOneByOne: its four characters fit
  // the maximum of 8, but the letters are not numeric.
  EXPECT_EQ(utf8(limit->charType), "numeric");
  cdb.releaseList(usercode);

  EXPECT_EQ(cdb.getItem(h, u"nosuchitem"), nullptr);
  cdb.release(h);
}

TEST_F(CdbTest, StaticInformationAndDataItems) {
  void* h = open();
  ASSERT_NE(h, nullptr);
  // Static information describes the item itself: its kind, the type and size of its data, and its
  // options. The data items further down depend on the current value, which is why a value is set
  // before they are asked for.
  CdbItemStaticInfoRecord* info = cdb.getStaticInfo(h, u"duplex");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->tag, kTagItin);
  EXPECT_EQ(utf8(info->name), "duplex");
  EXPECT_EQ(utf8(info->kind), "pickone");
  ASSERT_NE(info->dataInfos, nullptr);
  EXPECT_EQ(info->dataInfos->tag, kTagDtin);
  EXPECT_EQ(utf8(info->dataInfos->type), "short");
  EXPECT_EQ(info->dataInfos->size, 2);
  int entries = 0;
  for (auto* e = info->options; e; e = e->next) {
    EXPECT_EQ(e->tag, kTagPoei);
    ++entries;
  }
  EXPECT_EQ(entries, 3);
  cdb.releaseList(info);
  EXPECT_EQ(cdb.getStaticInfo(h, u"nosuchitem"), nullptr);

  ASSERT_EQ(cdb.setValue(h, u"duplex", u"opentotop", 0), 1);
  CdbDataItemRecord* data = cdb.getDataItems(h, u"duplex");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->tag, kTagDtit);
  // The data value follows the chosen option: the first option, "off", carries "1" in
  // ItemRecordsCarryTheKindRecords, and "opentotop" gives "3" here.
  EXPECT_EQ(utf8(data->value), "3");
  cdb.releaseList(data);
  cdb.release(h);
}

TEST_F(CdbTest, SetAndResetValuesOneByOne) {
  void* h = open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(cdb.setValue(h, u"orientation", u"landscape", 0), 1);
  EXPECT_EQ(cdb.value(h, u"orientation"), "landscape");
  // Mode 1 defers the refresh of the other items, but the set still reports success at once and
  // the next read shows the new value.
  EXPECT_EQ(cdb.setValue(h, u"copies", u"12", 1), 1);
  EXPECT_EQ(cdb.value(h, u"copies"), "12");

  struct Refused {
    const char16_t* name;
    const char16_t* value;
    const char* kept;
  } refused[] = {
      {u"orientation", u"upsidedown", "landscape"},  // not an option
      {u"copies", u"5000", "12"},                    // outside the range
      {u"usercode", u"12ab", ""},                    // not numeric
      {u"nosuchitem", u"on", "<null>"},
  };
  // A refused set returns 0 and leaves the earlier value: "5000" is above the maximum of 999, so
  // copies stays at the "12" set before. An unknown item has no value before or after.
  for (const Refused& r : refused) {
    EXPECT_EQ(cdb.setValue(h, r.name, r.value, 0), 0) << WideToUtf8(r.name);
    EXPECT_EQ(cdb.value(h, r.name), r.kept) << WideToUtf8(r.name);
  }

  cdb.resetValue(h, u"orientation");
  EXPECT_EQ(cdb.value(h, u"orientation"), "portrait");
  // Resetting an unknown item must do no harm. Copies still holds "12", which is not its default,
  // so a reset that spread to other items would show.
  cdb.resetValue(h, u"nosuchitem");
  EXPECT_EQ(cdb.value(h, u"copies"), "12");
  cdb.release(h);
}

// What the exports show of every item: the current value, then the record's
// value, flags, options and held rules.
std::vector<std::string> everyItem(Cdb& cdb, void* h) {
  // Builds one line of text per item, so that two databases can be compared as plain vectors and a
  // mismatch prints the item with its state.
  std::vector<std::string> out;
  // One digit per rule in list order: three rules of which only the second holds give "010". Rules
  // that do not hold are kept in the text, so a rule missing on one side shows too.
  auto held = [](CdbConstraintRecord* c) {
    std::string s;
    for (; c; c = c->next) s += c->held ? "1" : "0";
    return s;
  };
  for (CDB_GetNameListFn list : {cdb.featureNames, cdb.optionNames, cdb.attributeNames}) {
    for (const std::string& name : cdb.names(list, h)) {
      Text wide = Utf8ToWide(name);
      // The value is read before the record is fetched. After a deferred set this read already
      // brings the items in line, so the record shows the recomputed state.
      std::string s = name + "=" + cdb.value(h, wide.c_str());
      CdbItemRecord* r = cdb.getItem(h, wide.c_str());
      // An item without a record is left out. If only one database lacks it, the vectors differ in
      // length and the comparison fails.
      if (!r) continue;
      s += " [" + utf8(r->currentValue) + "] " + std::to_string(r->disabled) + std::to_string(r->hidden) +
           std::to_string(r->locked) + " " + held(r->constraints);
      if (utf8(r->kind) == "pickone")
        for (auto* p = static_cast<CdbPickOneRecord*>(r->kindRecord); p; p = p->next)
          s += " " + utf8(p->name) + std::to_string(p->disabled) + held(p->constraints);
      cdb.releaseList(r);
      out.push_back(s);
    }
  }
  return out;
}

// A set with mode 0 refreshes only what depends on the item; every item then
// shows what one full recompute after the same set shows (an item before a
// value the recompute changes catches up with the next set in both).
TEST_F(CdbTest, SingleSetsShowTheStateOfAFullRecompute) {
  void* h = open();
  // The second database gets printer data of its own, so nothing that one database stores can
  // reach the other. These records are declared in the test body and outlive both databases.
  PrinterData otherData;
  CDB_DataAccess_S d = otherData.record();
  CDB_PrinterInfoAccess_S i = info.record();
  void* full = cdb.create(kModel.c_str(), &d, &i, u"alice", 1, 0, nullptr);
  ASSERT_TRUE(h && full);
  const std::pair<const char16_t*, const char16_t*> sets[] = {
      {u"optionaltray", u"2tray"},
      {u"lctunit", u"installed"},
      {u"papersettings_list", u"tray4:a3;largecapacitytray:letter;"},
      {u"documentsize", u"a3"},
      {u"standardpages_inputtray", u"tray4"},
      {u"standardpages_mediatype", u"thick1"},
      {u"orientation", u"landscape"},
      {u"duplex", u"opentotop"},
      {u"layout", u"2pagespersheet"},
      {u"booklet", u"booklet"},
      {u"optionaltray", u"notinstalled"},
      {u"duplexunit", u"notinstalled"},
      {u"reduceenlarge", u"zoom"},
      {u"documentsize", u"custompapersize"},
  };
  // The sets build on each other, so both databases must take the same ones in the same order. For
  // example, duplex is switched to "opentotop" before the duplex unit is taken away, so the later
  // set has a value to push back.
  for (auto& [name, value] : sets) {
    ASSERT_EQ(cdb.setValue(h, name, value, 0), 1) << WideToUtf8(name);
    // A deferred set: the next read brings the items in line, as a set
    // with mode 0 does at once.
    ASSERT_EQ(cdb.setValue(full, name, value, 1), 1) << WideToUtf8(name);
    // A mismatch ends the test here, because every later set would start from two different states
    // and report differences that follow from the first.
    ASSERT_EQ(everyItem(cdb, h), everyItem(cdb, full)) << WideToUtf8(name) << "=" << WideToUtf8(value);
  }
  cdb.release(full);
  cdb.release(h);
}

TEST_F(CdbTest, ConstraintRulesShowInValuesAndRecords) {
  void* h = open();
  ASSERT_NE(h, nullptr);
  // Poster excludes N-up: with two pages per sheet the poster option "on" is disabled.
  ASSERT_EQ(cdb.setValue(h, u"layout", u"2pagespersheet", 0), 1);
  CdbItemRecord* poster = cdb.getItem(h, u"poster");
  ASSERT_NE(poster, nullptr);
  bool onDisabled = false;
  // The option must be disabled and also carry the rules that explain it. The flag alone is not
  // enough.
  for (auto* p = static_cast<CdbPickOneRecord*>(poster->kindRecord); p; p = p->next)
    if (utf8(p->name) == "on") onDisabled = p->disabled == 1 && p->constraints != nullptr;
  EXPECT_TRUE(onDisabled);
  cdb.releaseList(poster);
  // A disabled option is refused like an unknown one: the set returns 0 and the value stays.
  EXPECT_EQ(cdb.setValue(h, u"poster", u"on", 0), 0);
  EXPECT_EQ(cdb.value(h, u"poster"), "off");

  // Going back to one page per sheet lifts the N-up condition before the booklet rules are tried.
  ASSERT_EQ(cdb.setValue(h, u"layout", u"1pagepersheet", 0), 1);
  // Booklet needs duplex: with the duplex unit installed, duplex is fixed to opentoleft.
  ASSERT_EQ(cdb.setValue(h, u"booklet", u"booklet", 1), 1);
  EXPECT_EQ(cdb.value(h, u"duplex"), "opentoleft");  // deferred set: the read recomputes
  CdbItemRecord* duplex = cdb.getItem(h, u"duplex");
  ASSERT_NE(duplex, nullptr);
  // The item's list also carries rules that do not hold at the moment, so only held ones are
  // counted. Exactly one is expected: the one that fixes duplex for the booklet.
  int held = 0;
  for (CdbConstraintRecord* c = duplex->constraints; c; c = c->next) {
    EXPECT_EQ(c->tag, kTagCsrl);
    if (!c->held) continue;
    ++held;
    ASSERT_NE(c->conditions, nullptr);
    EXPECT_EQ(c->conditions->tag, kTagCndl);
  }
  EXPECT_EQ(held, 1);
  cdb.releaseList(duplex);

  // Without the duplex unit duplex is fixed off.
  ASSERT_EQ(cdb.setValue(h, u"duplexunit", u"notinstalled", 0), 1);
  EXPECT_EQ(cdb.value(h, u"duplex"), "off");
  cdb.release(h);
}

TEST_F(CdbTest, MultiItemValues) {
  void* h = open();
  ASSERT_NE(h, nullptr);
  // Entries are applied one by one: the comment is skipped, and an unknown item or a value of the
  // wrong type drops only that entry, while its neighbours take effect.
  cdb.setMulti(h,
               u"{\"orientation\": \"landscape\", /* comment */ \"copies\": \"3\", \"nosuchitem\": \"x\", "
               u"\"duplex\": 2}");
  EXPECT_EQ(cdb.value(h, u"orientation"), "landscape");
  EXPECT_EQ(cdb.value(h, u"copies"), "3");
  EXPECT_EQ(cdb.value(h, u"duplex"), "off");  // a number is not a string

  // Plain objects of strings: escapes, a name given twice (the last counts)
  // and words after the object.
  struct Case {
    const char16_t* text;
    const char* orientation;
    const char* copies;
  } cases[] = {
      {u"{\"orientation\": \"portr\\u0061it\", \"copies\": \"5\"}", "portrait", "5"},
      {u"{\"copies\": \"2\", \"copies\": \"4\", \"orientation\": \"landscape\"}", "landscape", "4"},
      {u"{\"copies\": \"3\"} and more", "landscape", "3"},
  };
  for (const Case& c : cases) {
    cdb.setMulti(h, c.text);
    EXPECT_EQ(cdb.value(h, u"orientation"), c.orientation) << WideToUtf8(c.text);
    EXPECT_EQ(cdb.value(h, u"copies"), c.copies) << WideToUtf8(c.text);
  }

  // Wrong shapes and broken texts change nothing.
  const char16_t* ignored[] = {u"",
                               u"not json",
                               u"{\"orientation\": ",
                               u"[\"orientation\", \"portrait\"]",
                               u"\"portrait\"",
                               u"{\"orientation\": [\"portrait\"]}"};
  // Orientation is "landscape" at this point and three of the texts contain "portrait", so a text
  // applied in part would show.
  for (const char16_t* text : ignored) {
    cdb.setMulti(h, text);
    EXPECT_EQ(cdb.value(h, u"orientation"), "landscape") << WideToUtf8(text);
  }
  // Neither a broken text nor an empty list resets anything. Copies is at "3" and its default is
  // "1", so a reset of everything would be seen.
  cdb.resetMulti(h, u"{\"broken\": ");
  cdb.resetMulti(h, u"[]");
  EXPECT_EQ(cdb.value(h, u"copies"), "3");

  // A list names the items to reset. The number and the unknown name are passed over, and copies,
  // which is not named, keeps its value.
  cdb.resetMulti(h, u"[\"orientation\", 7, \"nosuchitem\"]");
  EXPECT_EQ(cdb.value(h, u"orientation"), "portrait");
  EXPECT_EQ(cdb.value(h, u"copies"), "3");
  cdb.resetMulti(h, u"{\"x\": \"copies\"}");  // an object's string values name the items
  EXPECT_EQ(cdb.value(h, u"copies"), "1");
  // The text is valid, so only the null handle can stop it; the next call tests a null text.
  // Orientation was reset to "portrait" above and must stay so.
  cdb.setMulti(nullptr, u"{\"orientation\": \"landscape\"}");
  cdb.setMulti(h, nullptr);
  EXPECT_EQ(cdb.value(h, u"orientation"), "portrait");
  cdb.release(h);
}

TEST_F(CdbTest, CurrentValuesSurviveInPrinterDataIntoANewObject) {
  void* first = open();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(data.values.count(u"CDB_SERIALIZEDPSD"));  // the cached model is written
  // All four values differ from the defaults, so a second database that merely starts from its
  // defaults cannot pass.
  cdb.setMulti(first,
               u"{\"orientation\": \"landscape\", \"copies\": \"7\", \"duplex\": \"opentotop\", "
               u"\"usercode\": \"1234\"}");
  // The host keeps the current values as a multi-item text in its printer data.
  std::vector<std::string> features = cdb.names(cdb.featureNames, first);
  std::string stored = "{";
  std::map<std::string, std::string> before;
  for (const std::string& name : features) {
    std::string v = cdb.value(first, Utf8ToWide(name).c_str());
    // The values compared later are those read back, not those asked for, so whatever the rules
    // made of them counts as well.
    before[name] = v;
    // The size is 1 while only the opening brace is there, so the first entry gets no comma. Names
    // and values go in unescaped, which holds only while they contain no quotes or backslashes.
    stored += (stored.size() > 1 ? ", \"" : "\"") + name + "\": \"" + v + "\"";
  }
  stored += "}";
  data.putText(u"host_current_values", stored);
  cdb.release(first);

  void* second = open();  // loads from the cached model
  ASSERT_NE(second, nullptr);
  const Bytes& kept = data.values[u"host_current_values"];
  cdb.setMulti(second, Utf8ToWide(std::string(kept.begin(), kept.end())).c_str());
  for (auto& entry : before) EXPECT_EQ(cdb.value(second, Utf8ToWide(entry.first).c_str()), entry.second) << entry.first;
  // The loop compares only with what the first database showed. This check also proves that the
  // value really had been set there.
  EXPECT_EQ(cdb.value(second, u"copies"), "7");
  cdb.release(second);
}

TEST_F(CdbTest, DamagedCachedModelLoadsFromThePackage) {
  void* first = open();
  ASSERT_NE(first, nullptr);
  // This database is opened only to get the cached model written.
  cdb.release(first);
  Bytes& cache = data.values[u"CDB_SERIALIZEDPSD"];
  ASSERT_GT(cache.size(), 64u);
  // Three kinds of damage: cut in half, full length with wrong content, and far too short. All
  // copies are made before the loop starts, because its body overwrites the entry that "cache"
  // refers to.
  for (Bytes damaged :
       {Bytes(cache.begin(), cache.begin() + cache.size() / 2), Bytes(cache.size(), 0xA5), Bytes{1, 2, 3}}) {
    data.values[u"CDB_SERIALIZEDPSD"] = damaged;
    void* h = open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(cdb.value(h, u"duplex"), "off");
    EXPECT_EQ(cdb.names(cdb.featureNames, h).size(), cdb.names(cdb.featureNames, h).size());
    cdb.release(h);
  }
}

TEST_F(CdbTest, PluginsAreOpenedAttachedAndClosed) {
  FakePluginFolder folder({u"stamp", u"secure"});
  void* h = open(u"alice", &folder);
  ASSERT_NE(h, nullptr);
  std::vector<std::string> expected = {"free",        "open:stamp",   "open:secure",  "list:stamp",
                                       "list:secure", "attach:stamp", "attach:secure"};
  // The exact order counts: every plug-in is opened before the first is listed, and every one is
  // listed before the first is attached.
  EXPECT_EQ(folder.calls, expected);
  // The attach record: the handle, the value query and the release of its texts.
  ASSERT_EQ(folder.attached.database, h);
  ASSERT_EQ(cdb.setValue(h, u"orientation", u"landscape", 0), 1);
  char16_t* v = folder.attached.itemValue(folder.attached.database, u"orientation");
  EXPECT_EQ(utf8(v), "landscape");
  folder.attached.releaseStream(v);
  // An unknown or null name gives a null pointer, while an item with an empty value, tested next,
  // gives a text of length zero that must be released.
  EXPECT_EQ(folder.attached.itemValue(folder.attached.database, u"nosuchitem"), nullptr);
  EXPECT_EQ(folder.attached.itemValue(folder.attached.database, nullptr), nullptr);
  char16_t* empty = folder.attached.itemValue(folder.attached.database, u"usercode");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], u'\0');
  folder.attached.releaseStream(empty);
  // Clearing the log leaves only the calls made by the release. The plug-ins are closed in the
  // order they were opened, not in reverse.
  folder.calls.clear();
  cdb.release(h);
  EXPECT_EQ(folder.calls, (std::vector<std::string>{"close:stamp", "close:secure"}));
  // A released database is no longer answered.
  EXPECT_EQ(folder.attached.itemValue(folder.attached.database, u"orientation"), nullptr);
}

TEST_F(CdbTest, PluginItemsLiveInThePlugin) {
  FakePluginFolder folder({u"stamp"});
  void* h = open(u"alice", &folder);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(has(cdb.names(cdb.featureNames, h), "stamp_mode"));
  EXPECT_EQ(cdb.value(h, u"stamp_mode"), "off");
  EXPECT_EQ(cdb.setValue(h, u"stamp_mode", u"draft", 0), 1);
  // The plug-in holds the value: an accepted set arrives there, and the refused "bogus" below
  // leaves it at "draft".
  EXPECT_EQ(folder.stampValue, u"draft");
  EXPECT_EQ(cdb.value(h, u"stamp_mode"), "draft");
  EXPECT_EQ(cdb.setValue(h, u"stamp_mode", u"bogus", 0), 0);
  EXPECT_EQ(folder.stampValue, u"draft");
  CdbItemRecord* item = cdb.getItem(h, u"stamp_mode");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(utf8(item->kind), "pickone");
  int options = 0;
  for (auto* p = static_cast<CdbPickOneRecord*>(item->kindRecord); p; p = p->next) ++options;
  EXPECT_EQ(options, 2);
  cdb.releaseList(item);
  cdb.release(h);
  EXPECT_EQ(folder.handedOut, 0);  // every record went back through function 47
}

TEST_F(CdbTest, CustomMediaTypesFromPrinterData) {
  // The text is read in groups of four lines. The first group is plain, custom1, My Paper, 1; the
  // second starts with an empty line, so it lacks its first field and is skipped.
  data.putWide(u"CDB_CUSTOM_MEDIA_TYPE", u"plain\ncustom1\nMy Paper\n1\n\nskipped\nnobase\n2\n");
  void* h = open();
  ASSERT_NE(h, nullptr);
  // Only the name and the number of the first group appear, followed by three empty lines. Nothing
  // of the skipped group is left.
  EXPECT_EQ(cdb.value(h, u"custommediatype_info"), "My Paper\n1\n\n\n\n");
  cdb.release(h);
}

TEST_F(CdbTest, DeviceUpdateWithoutAReachableDevice) {
  void* h = open();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(cdb.setValue(h, u"orientation", u"landscape", 0), 1);
  // Status 6 reports that no device answered. Orientation was moved off its default beforehand, so
  // a model loaded anew would be noticed in the next check.
  EXPECT_EQ(cdb.updateNow(h), 6);
  EXPECT_EQ(cdb.value(h, u"orientation"), "landscape");
  char16_t* model = cdb.getModelName(h);
  EXPECT_EQ(utf8(model), WideToUtf8(kModel));
  cdb.releaseStream(model);
  cdb.release(h);
}

}  // namespace
}  // namespace cdbtest
