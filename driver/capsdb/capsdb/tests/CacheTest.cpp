#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include <zlib.h>

#include "ModelFixture.h"

using namespace capsdb;
using namespace capsdb::testing;

namespace {

// Each item's serial record by name: every field the cache carries.
std::map<Text, Bytes> records(ItemTable& items) {
  std::map<Text, Bytes> out;
  for (CapsItem* item : items.items()) {
    Bytes b;
    StreamWriter w(b);
    item->serialize(w);
    out[item->getName()] = b;
  }
  return out;
}

Bytes plainCache(FakePrinterData& data) {
  Bytes plain;
  EXPECT_TRUE(unpackBlob(data.cache(), plain));
  return plain;
}

Bytes repack(const Bytes& plain) {
  Bytes packed;
  packBlob(plain, packed);
  return packed;
}

}  // namespace

TEST(CachedModel, WrittenOnceThenUsedWithEveryField) {
  MetricLocale metric;
  LoadedModel first;
  ASSERT_TRUE(first.load(sampleModulePath(), kSampleModel));
  EXPECT_FALSE(first.usedCache);
  ASSERT_TRUE(first.data.hasCache());
  EXPECT_EQ(first.data.writes, 1);

  LoadedModel second;
  second.data.values = first.data.values;
  ASSERT_TRUE(second.load(sampleModulePath(), kSampleModel));
  EXPECT_TRUE(second.usedCache);
  EXPECT_EQ(second.data.writes, 0);  // a load from the cache never rewrites it
  EXPECT_EQ(second.data.values, first.data.values);
  EXPECT_EQ(second.customized, first.customized);
  EXPECT_EQ(second.items.size(), first.items.size());
  auto a = records(first.items), b = records(second.items);
  for (auto& [name, bytes] : a) EXPECT_EQ(b[name], bytes) << tesnav::utf8FromUtf16(name);
  // The table record and the last record of the stream come back whole.
  EXPECT_EQ(second.item(u"chapterpages_setting").getKind(), u"table");
  // So do an option's plug-in function entries.
  auto* watermark = dynamic_cast<PickOneItem*>(&second.item(u"watermarkplugin"));
  ASSERT_TRUE(watermark);
  EXPECT_EQ(watermark->findOption(u"installed")->getPluginFunctions(), TextList{u"watermark_"});
  first.items.recomputeAll();
  second.items.recomputeAll();
  for (CapsItem* item : first.items.items()) EXPECT_EQ(second.value(item->getName()), item->getCurrentValueCopy());
}

TEST(CachedModel, DamagedOrStaleCachesAreReplacedFromThePackage) {
  MetricLocale metric;
  LoadedModel base;
  ASSERT_TRUE(base.load(sampleModulePath(), kSampleModel));
  const Bytes good = base.data.cache();
  const Bytes plain = plainCache(base.data);

  std::vector<std::pair<std::string, Bytes>> caches;
  caches.push_back({"empty", {}});
  caches.push_back({"four bytes", Bytes(good.begin(), good.begin() + 4)});
  caches.push_back({"not zlib", Bytes(64, 0x5A)});
  for (size_t cut : {size_t(10), plain.size() / 3, plain.size() / 2, plain.size() - 20, plain.size() - 1})
    caches.push_back({"cut at " + std::to_string(cut), repack(Bytes(plain.begin(), plain.begin() + cut))});
  for (size_t at : {size_t(2), size_t(200), plain.size() / 2, plain.size() - 30}) {
    Bytes flipped = plain;
    flipped[at] ^= 0xFF;
    caches.push_back({"flip at " + std::to_string(at), repack(flipped)});
  }
  {
    // Only the header (model, entry, sum, flag): no item record.
    StreamReader r(plain);
    Text t;
    int32_t i;
    uint8_t f;
    r.getText(t);
    r.getText(t);
    r.getI32(i);
    r.getU8(f);
    caches.push_back({"header only", repack(Bytes(plain.begin(), plain.begin() + r.position()))});
  }
  {
    Bytes hostile = plain;  // a huge count in the middle of the stream
    for (size_t k = plain.size() / 2; k < plain.size() / 2 + 64; ++k) hostile[k] = 0x7F;
    caches.push_back({"huge counts", repack(hostile)});
  }
  {
    // A whole, sound cache of the format before the current one.
    StreamReader r(plain);
    Text t;
    int32_t i;
    uint8_t f;
    r.getText(t);
    r.getText(t);
    r.getI32(i);
    r.getU8(f);
    r.getText(t);  // the digest record's kind
    const uint32_t format = r.position();
    ASSERT_TRUE(r.getText(t) && t.size() == 1);
    Bytes older = plain;
    older[format + 4] = '2';
    // The end record (kind text "end", checksum, pad byte) sums all before it.
    const size_t end = older.size() - (4 + 8 + 4 + 1);
    const uint32_t crc = uint32_t(crc32(0L, older.data(), uInt(end)));
    for (int k = 0; k < 4; ++k) older[older.size() - 5 + k] = uint8_t(crc >> (8 * k));
    caches.push_back({"older format", repack(older)});
  }
  {
    Bytes other;
    StreamWriter w(other);
    w.putText(u"Another Model");
    other.insert(other.end(), plain.begin() + 4 + 2 * kSampleModel.size() + 2, plain.end());
    caches.push_back({"other model", repack(other)});
  }
  for (auto& [what, cache] : caches) {
    LoadedModel m;
    m.data.values[u"CDB_SERIALIZEDPSD"] = cache;
    ASSERT_TRUE(m.load(sampleModulePath(), kSampleModel)) << what;
    EXPECT_FALSE(m.usedCache) << what;
    EXPECT_EQ(m.items.size(), base.items.size()) << what;
    EXPECT_EQ(m.data.cache(), good) << what;  // rewritten
  }
}

TEST(CachedModel, AChangedPackageEntryInvalidatesTheCache) {
  MetricLocale metric;
  std::string doc =
      psd("M", "<item name=\"x\" type=\"pickone\" default=\"on\"><pickone name=\"on\"/><pickone name=\"no\"/></item>");
  std::string swapped =
      psd("M", "<item name=\"x\" type=\"pickone\" default=\"no\"><pickone name=\"on\"/><pickone name=\"no\"/></item>");
  LoadedModel m;
  ASSERT_TRUE(m.load(writePackage({{"m.psd", doc}, {"InnerData.psd", kEmptyInner}}), u"M"));
  EXPECT_EQ(m.value(u"x"), u"on");
  // Same byte sum ("on" and "no" swapped), but another model entry.
  ASSERT_TRUE(m.load(writePackage({{"m.psd", swapped}, {"InnerData.psd", kEmptyInner}}), u"M"));
  EXPECT_FALSE(m.usedCache);
  EXPECT_EQ(m.value(u"x"), u"no");
  // Only the inner document changed.
  std::string inner = "<innerpsd><item name=\"i\" inneritem=\"yes\" category=\"attribute\" default=\"1\"/></innerpsd>";
  ASSERT_TRUE(m.load(writePackage({{"m.psd", swapped}, {"InnerData.psd", inner}}), u"M"));
  EXPECT_FALSE(m.usedCache);
  EXPECT_EQ(m.value(u"i"), u"1");
  ASSERT_TRUE(m.load(writePackage({{"m.psd", swapped}, {"InnerData.psd", inner}}), u"M"));
  EXPECT_TRUE(m.usedCache);
}

namespace {

// The package file beside a module path.
std::string packageFile(const std::u16string& module) {
  std::string path = tesnav::nativePath(module);
  return path.replace(path.size() - 4, 4, ".psz");
}

// Written a minute ago: old enough that the loader may remember having
// checked a cache against it.
void agePackage(const std::u16string& module) {
  std::filesystem::last_write_time(packageFile(module),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
}

// Model "M" of an aged package, a switch "x" (on, no) and the given items,
// read once (`first`) so that the databases opened later find its cache.
struct CachedSwitchModel {
  explicit CachedSwitchModel(const std::string& items) {
    const std::string doc = psd("M",
                                "<item name=\"x\" type=\"pickone\" default=\"on\"><pickone name=\"on\"/><pickone "
                                "name=\"no\"/></item>" +
                                    items);
    module = writePackage({{"m.psd", doc}, {"InnerData.psd", kEmptyInner}});
    agePackage(module);
    EXPECT_TRUE(first.load(module, u"M"));
  }
  // Another database of the same printer data.
  bool open(LoadedModel& model) {
    model.data.values = first.data.values;
    return model.load(module, u"M");
  }
  MetricLocale metric;
  std::u16string module;
  LoadedModel first;
};

}  // namespace

TEST(CachedModel, APackageRewrittenInPlaceIsCheckedAgain) {
  MetricLocale metric;
  const std::string doc =
      psd("M", "<item name=\"x\" type=\"pickone\" default=\"on\"><pickone name=\"on\"/><pickone name=\"no\"/></item>");
  const std::string swapped =
      psd("M", "<item name=\"x\" type=\"pickone\" default=\"no\"><pickone name=\"on\"/><pickone name=\"no\"/></item>");
  const std::u16string module = writePackage({{"m.psd", doc}, {"InnerData.psd", kEmptyInner}});
  agePackage(module);
  LoadedModel m;
  ASSERT_TRUE(m.load(module, u"M"));
  for (int round = 0; round < 2; ++round) {  // checked, then known sound
    ASSERT_TRUE(m.load(module, u"M"));
    EXPECT_TRUE(m.usedCache);
    EXPECT_EQ(m.value(u"x"), u"on");
  }
  // The same cache bytes against the same path, but the package changed
  // (same size and byte sum): its entries are checked again.
  const std::u16string other = writePackage({{"m.psd", swapped}, {"InnerData.psd", kEmptyInner}});
  std::filesystem::copy_file(packageFile(other), packageFile(module),
                             std::filesystem::copy_options::overwrite_existing);
  agePackage(module);
  ASSERT_TRUE(m.load(module, u"M"));
  EXPECT_FALSE(m.usedCache);
  EXPECT_EQ(m.value(u"x"), u"no");
}

TEST(CachedModel, ReadOnlyPrinterDataStillLoads) {
  MetricLocale metric;
  FakePrinterData data;
  ItemTable items;
  bool customized = false;
  PsdLoader loader(PrinterDataAccessor(data.record(false)));
  loader.setModulePath(sampleModulePath());
  EXPECT_TRUE(loader.load(kSampleModel, items, customized, {}));
  EXPECT_FALSE(data.hasCache());
}

TEST(CachedModel, DatabasesOfOneModelStartFromItsItemsAndKeepTheirStatesApart) {
  CachedSwitchModel model(
      "<item name=\"y\" type=\"pickone\" default=\"on\"><pickone name=\"on\"/><pickone "
      "name=\"off\"/><constraint fixvalue=\"off\"><condition expression=\"x == no\"/></constraint></item>");
  // Read from the cache once, then started from the items kept of that read.
  std::vector<std::unique_ptr<LoadedModel>> opened;
  for (int i = 0; i < 3; ++i) {
    opened.push_back(std::make_unique<LoadedModel>());
    ASSERT_TRUE(model.open(*opened.back()));
    EXPECT_TRUE(opened.back()->usedCache);
    EXPECT_EQ(records(opened.back()->items), records(model.first.items));
  }
  LoadedModel& a = *opened[1];
  LoadedModel& b = *opened[2];
  ASSERT_TRUE(a.set(u"x", u"no"));
  EXPECT_EQ(a.value(u"y"), u"off");
  // The other database's rules read its own items.
  b.items.recomputeAll();
  EXPECT_EQ(b.value(u"x"), u"on");
  EXPECT_EQ(b.value(u"y"), u"on");
  // A database opened after the change starts from the model, not from it.
  LoadedModel later;
  ASSERT_TRUE(model.open(later));
  EXPECT_EQ(later.value(u"x"), u"on");
  EXPECT_EQ(later.value(u"y"), u"on");
}

// Databases opened from one kept model share what their options and rules
// read from it; what one of them changes of an option or a rule stays its own.
TEST(CachedModel, WhatADatabaseChangesOfASharedOptionOrRuleStaysItsOwn) {
  CachedSwitchModel model(
      "<item name=\"tray_mediatype\" type=\"pickone\" default=\"plain\"><pickone name=\"plain\">"
      "<constraint><condition expression=\"x == no\"/></constraint></pickone><pickone name=\"+custom\"/></item>");
  LoadedModel a, b;
  ASSERT_TRUE(model.open(a));
  ASSERT_TRUE(model.open(b));
  ASSERT_TRUE(a.usedCache && b.usedCache);
  b.items.recomputeAll();
  const auto untouched = records(b.items);

  auto options = [](LoadedModel& m) {
    return dynamic_cast<PickOneItem&>(m.item(u"tray_mediatype")).getDescription()->kindData.options;
  };
  const TextList readValues = options(b)[0]->dataValueTexts;
  auto& media = dynamic_cast<PickOneItem&>(a.item(u"tray_mediatype"));
  DataValuePtrList values;
  values.push_back(std::make_unique<OptionDataValue>(0, u"changed"));
  media.findOption(u"plain")->setDataValues(values);
  ASSERT_TRUE(media.setTexts(u"+custom", u"plain", u"Custom paper"));
  ASSERT_TRUE(a.set(u"x", u"no", 1));
  a.items.recomputeAll();
  auto changed = options(a);
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0]->dataValueTexts, TextList{u"changed"});
  EXPECT_TRUE(changed[0]->disabled);
  ASSERT_EQ(changed[0]->constraintDescriptions.size(), 1u);
  EXPECT_EQ(changed[0]->constraintDescriptions[0]->terms[0]->name, u"x");
  EXPECT_EQ(changed[1]->displayText, u"Custom paper");

  // The other database, recomputed after the change, reads its own options
  // and rules: nothing of the change shows there.
  b.items.recomputeAll();
  EXPECT_EQ(records(b.items), untouched);
  auto own = options(b);
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0]->dataValueTexts, readValues);
  EXPECT_FALSE(own[0]->disabled);
  EXPECT_EQ(own[1]->displayText, u"");
  // Nor in a database opened after it.
  LoadedModel later;
  ASSERT_TRUE(model.open(later));
  later.items.recomputeAll();
  EXPECT_EQ(records(later.items), untouched);
}

namespace {

// A module path of its own beside a copy of the sample package, aged so
// that its cached model is kept.
std::u16string agedSamplePackage() {
  const std::u16string module = writePackage({});
  std::filesystem::copy_file(packageFile(sampleModulePath()), packageFile(module),
                             std::filesystem::copy_options::overwrite_existing);
  agePackage(module);
  return module;
}

}  // namespace

TEST(CachedModel, AModelLetGoByAnUnloadIsReadAgainAndTheOpenDatabasesKeepTheirItems) {
  MetricLocale metric;
  const std::u16string module = agedSamplePackage();
  LoadedModel first;
  ASSERT_TRUE(first.load(module, kSampleModel));
  LoadedModel kept;
  kept.data.values = first.data.values;
  ASSERT_TRUE(kept.load(module, kSampleModel));
  const auto before = records(kept.items);
  ASSERT_FALSE(before.empty());
  releaseKeptModel();
  EXPECT_EQ(records(kept.items), before);
  LoadedModel again;
  again.data.values = first.data.values;
  ASSERT_TRUE(again.load(module, kSampleModel));
  EXPECT_TRUE(again.usedCache);
  EXPECT_EQ(records(again.items), before);
}

TEST(CachedModel, TheSampleModelStartedFromKeptItemsIsTheModelAsRead) {
  MetricLocale metric;
  const std::u16string module = agedSamplePackage();
  LoadedModel first;
  ASSERT_TRUE(first.load(module, kSampleModel));
  LoadedModel checked, kept;
  checked.data.values = kept.data.values = first.data.values;
  ASSERT_TRUE(checked.load(module, kSampleModel));
  ASSERT_TRUE(kept.load(module, kSampleModel));
  EXPECT_TRUE(kept.usedCache);
  auto read = records(checked.items), copied = records(kept.items);
  ASSERT_FALSE(read.empty());
  EXPECT_EQ(copied.size(), read.size());
  for (auto& [name, bytes] : read) EXPECT_EQ(copied[name], bytes) << tesnav::utf8FromUtf16(name);
  checked.items.recomputeAll();
  kept.items.recomputeAll();
  for (CapsItem* item : checked.items.items()) EXPECT_EQ(kept.value(item->getName()), item->getCurrentValueCopy());
}
