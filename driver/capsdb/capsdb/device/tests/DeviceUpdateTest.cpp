/*
 * Runs device updates against a fake printer and checks what they leave in an item database. A
 * test first describes the printer as text with describeSample(), then builds a SampleDatabase,
 * whose constructor loads a model, and calls updateNow(), which works on that database through the
 * DeviceUpdateTarget overrides. Printer data is a map in memory, shared by the loader, the update
 * and the test's own reads. The later tests open DeviceInfoUpdater directly to see which route
 * answers, replace the device with a stub, and check the stored text form of custom media types.
 */
#include <gtest/gtest.h>

#include <map>

#include "DeviceFixture.h"
#include "Conditions.h"
#include "DeviceUpdate.h"
#include "PickOneItem.h"
#include "PsdLoader.h"

using namespace capsdb::device;
using capsdb::Bytes;
using capsdb::ItemTable;
using capsdb::Text;

namespace {

// Printer data kept in a map behind the C-style callbacks of PrinterDataAccessor. The accessor
// carries a plain pointer to this object, so the object must outlive each accessor made from it
// and must not move meanwhile.
struct PrinterData {
  std::map<std::u16string, Bytes> values;
  static int32_t read(void* ctx, const char16_t* name, void* buffer, uint32_t size, uint32_t* needed) {
    auto& values = static_cast<PrinterData*>(ctx)->values;
    auto it = values.find(name);
    // The size is reported before the buffer is judged, so a caller can pass no buffer, learn the
    // size and call again. An absent name reports 0.
    if (needed) *needed = it == values.end() ? 0 : uint32_t(it->second.size());
    // Nothing is copied in part: a missing name, a null buffer or a buffer that is too small all
    // give 0 and leave the buffer untouched.
    if (it == values.end() || !buffer || size < it->second.size()) return 0;
    std::copy(it->second.begin(), it->second.end(), static_cast<uint8_t*>(buffer));
    return 1;
  }
  static int32_t write(void* ctx, const char16_t* name, const void* data, uint32_t size) {
    auto* p = static_cast<const uint8_t*>(data);
    // Replaces an earlier value of the same name whole, so a shorter value leaves no tail of the
    // longer one.
    static_cast<PrinterData*>(ctx)->values[name] = Bytes(p, p + size);
    return 1;
  }
  capsdb::PrinterDataAccessor accessor() { return capsdb::PrinterDataAccessor({this, &read, &write}); }
};

// The database side of an update over the sample model package.
class SampleDatabase : public DeviceUpdateTarget {
 public:
  SampleDatabase(const Text& model, std::u16string modulePath, Text community = Text())
      : model_(model), modulePath_(std::move(modulePath)), community_(std::move(community)) {
    // The table must exist before loadModel() fills it. The load also uses the printer data, which
    // is ready because it is declared ahead of the private members. A constructor cannot return
    // the outcome, so it goes to loaded_, which the tests assert before they go on.
    items_ = std::make_unique<ItemTable>();
    loaded_ = loadModel(model, *items_);
  }
  ItemTable& items() override { return *items_; }
  Text modelName() const override { return model_; }
  // The callbacks take a mutable context, while this method is const, hence the cast. Writes
  // through the accessor do change the data member.
  capsdb::PrinterDataAccessor dataAccessor() const override { return const_cast<PrinterData&>(data).accessor(); }
  DevicePrinterInfo printerInfo() const override {
    // The community is copied into the closure, so the returned functions hold no pointer to this
    // database.
    Text community = community_;
    return {[] { return Text(u"P1"); }, [community] { return community; }};
  }
  bool loadModel(const Text& name, ItemTable& table) override {
    capsdb::PsdLoader loader(const_cast<PrinterData&>(data).accessor());
    loader.setModulePath(modulePath_);
    bool customized = false;
    // On failure the recompute is skipped and the caller gets false. Whether the loaded model was
    // customized is of no interest here, so that flag is dropped.
    if (!loader.load(name, table, customized, {})) return false;
    // Called on the table itself and not through recompute(), so loading a model does not raise
    // the recomputes counter.
    table.recomputeAll();
    return true;
  }
  // Table and model name change together. The old table is destroyed here, so item pointers taken
  // from it earlier are no longer valid.
  void replaceTable(std::unique_ptr<ItemTable> table, const Text& name) override {
    items_ = std::move(table);
    model_ = name;
  }
  void applyCustomMediaTypes(const CustomMediaTypeList& list) override { applied = list; }
  void recompute(ItemTable& table) override {
    table.recomputeAll();
    ++recomputes;
  }

  Text value(const Text& item) {
    capsdb::CapsItem* i = items_->find(item);
    return i ? i->getCurrentValueCopy() : u"<none>";
  }
  // Holds current values by item name only. Comparing two snapshots shows added, removed or
  // changed items, but not changes of flags such as disabled or hidden.
  std::map<Text, Text> snapshot() {
    std::map<Text, Text> out;
    for (capsdb::CapsItem* i : items_->items()) out[i->getName()] = i->getCurrentValueCopy();
    return out;
  }

  PrinterData data;
  CustomMediaTypeList applied;
  int recomputes = 0;
  bool loaded_ = false;

 private:
  Text model_;
  std::u16string modulePath_;
  Text community_;
  std::unique_ptr<ItemTable> items_;
};

}  // namespace

class DeviceUpdateTest : public FakePrinter {
 protected:
  static std::u16string packageModule() { return modulePath(); }
};

TEST_F(DeviceUpdateTest, SameModelAppliesOptionsMemoryAndTrays) {
  describeSample(
      "model=Teska Sample Printer\nmemory=1073741824\n"
      "mediatype=0|2024|\\x83\\x65|0||0|100|1\n");
  SampleDatabase db(u"Teska Sample Printer", packageModule());
  ASSERT_TRUE(db.loaded_);
  // Status 0 stands for an update that kept the loaded model; the tests below show 1 for a change
  // to another known model and 2 for the generic one.
  EXPECT_EQ(updateNow(db, packageModule()), 0u);
  EXPECT_EQ(db.modelName(), u"Teska Sample Printer");
  EXPECT_EQ(db.value(u"memory"), u"1024mb");
  EXPECT_EQ(db.value(u"hdd"), u"notinstalled");  // no installed option 1
  // Custom media types are stored, handed to the database and read back.
  ASSERT_EQ(db.applied.size(), 1u);
  CustomMediaTypeList stored = readCustomMediaTypes(db.data.accessor());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].optionName, u"+custom1");
  EXPECT_EQ(stored[0].baseName, u"plain");
  EXPECT_EQ(stored[0].displayName, u"\u30c6");
}

TEST_F(DeviceUpdateTest, InstalledOptionsAndPluginFunctionsReachTheItems) {
  // The second row lacks option 1 but still reports option 4, so "hdd" has to follow its own
  // number and not merely a list that is not empty.
  struct Case {
    const char* extra;
    const char16_t* hdd;
    const char16_t* watermark;
  } cases[] = {
      {"localoptions=1,4\nplugins=watermark_:1\n", u"installed", u"installed"},
      {"localoptions=4\nplugins=watermark_:0\n", u"notinstalled", u"notinstalled"},
  };
  for (const Case& c : cases) {
    describeSample(std::string("model=Teska Sample Printer\n") + c.extra);
    // A new database for each row, so a value set by one row cannot satisfy the next.
    SampleDatabase db(u"Teska Sample Printer", packageModule());
    ASSERT_TRUE(db.loaded_);
    EXPECT_EQ(updateNow(db, packageModule()), 0u) << c.extra;
    EXPECT_EQ(db.value(u"hdd"), c.hdd) << c.extra;
    EXPECT_EQ(db.value(u"watermarkplugin"), c.watermark) << c.extra;
  }
}

TEST_F(DeviceUpdateTest, AnotherKnownModelReplacesTheTable) {
  describeSample("model=Teska Sample Printer\nmemory=2147483648\nlocaloptions=1\n");
  SampleDatabase db(u"Teska Printer", packageModule());
  ASSERT_TRUE(db.loaded_);
  // The starting model has no "memory" item. The value found after the update therefore proves
  // both that the table was replaced and that the device's values went into the new one:
  // 2147483648 bytes are 2048 times 1048576.
  EXPECT_EQ(db.value(u"memory"), u"<none>");
  EXPECT_EQ(updateNow(db, packageModule()), 1u);
  EXPECT_EQ(db.modelName(), u"Teska Sample Printer");
  EXPECT_EQ(db.value(u"memory"), u"2048mb");
  EXPECT_EQ(db.value(u"hdd"), u"installed");
}

TEST_F(DeviceUpdateTest, UnknownModelLoadsTheGenericModelWithItsTrays) {
  describeSample("model=Teska Unknown 9000\n");
  SampleDatabase db(u"Teska Sample Printer", packageModule());
  ASSERT_TRUE(db.loaded_);
  EXPECT_EQ(updateNow(db, packageModule()), 2u);
  // The generic model is a named model of the package, and its name replaces the old one. The tray
  // items then follow the device: trays 1 and 3 are on, tray 2 is off.
  EXPECT_EQ(db.modelName(), u"Teska Printer");
  EXPECT_EQ(db.value(u"geneinneritem_inputtray_tray1"), u"on");
  EXPECT_EQ(db.value(u"geneinneritem_inputtray_tray2"), u"off");
  EXPECT_EQ(db.value(u"geneinneritem_inputtray_tray3"), u"on");
}

TEST_F(DeviceUpdateTest, EveryFailureLeavesTheDatabaseAsItWas) {
  struct Case {
    const char* faults;
    uint32_t status;
  } cases[] = {
      // No route opens: busy somewhere gives 5, else 6.
      {"port.error=5\nconnect=1223\n", 5},
      {"port.error=5\nopen.error=31\n", 6},
      {"port.error=5\naddress.error=50\n", 6},
      // Routes open but the model read fails.
      {"languages=5,6\n", 4},                                    // no PCL XL: the model is kept
      {"text.error=56\n", 5},                                    // busy device text
      {"text.error=5\n", 6},                                     // failed device text
      {"model=\n", 6},                                           // an empty name is no other model
      {"port.error=5\ncb.open.error=31\ninfo.error=31\n", 6},    // device-link route
      {"port.error=5\ncb.open.error=31\ninfo.error=1223\n", 6},  // device-link questions only fail
      {"port.error=5\ncb.open.error=31\ninfo.error=1237\n", 6},  // 1237 is busy only for the information calls
      {"port.error=5\ncb.open.error=31\nfuncinfo.error=31\n", 4},  // no interpreter list: no PCL XL
  };
  for (const Case& c : cases) {
    // The description names another model and a memory size, so an update that wrongly went on
    // would have something to change. The faults come last, which puts the "model=" of one row
    // after the model given here.
    describeSample(std::string("model=Teska Other\nmemory=1073741824\n") + c.faults);
    SampleDatabase db(u"Teska Sample Printer", packageModule());
    ASSERT_TRUE(db.loaded_);
    // Taken after the load and before the update, since the load itself sets values.
    auto before = db.snapshot();
    EXPECT_EQ(updateNow(db, packageModule()), c.status) << c.faults;
    EXPECT_EQ(db.modelName(), u"Teska Sample Printer") << c.faults;
    EXPECT_EQ(db.snapshot(), before) << c.faults;
    // The printer data must stay untouched too: a failed update may not leave a custom media type
    // value behind.
    EXPECT_EQ(db.data.values.count(u"CDB_CUSTOM_MEDIA_TYPE"), 0u) << c.faults;
  }
}

TEST_F(DeviceUpdateTest, RoutesAndCommunity) {
  // The SNMP route with the configured default community.
  describeSample("port.error=5\n");
  // One store serves both updaters and the port name fetcher. Media types are requested only from
  // the second updater, so the stored value counted further down comes from that request.
  PrinterData data;
  DeviceInfoUpdater snmp(modulePath());
  // The community function returns an empty text, and the updater then falls back to the default
  // checked on the next line.
  ASSERT_EQ(snmp.open(data.accessor(), {[] { return Text(u"P1"); }, [] { return Text(); }}), 0u);
  EXPECT_EQ(snmp.community(), "tamvor");
  EXPECT_TRUE(snmp.hasDeviceSource());
  EXPECT_TRUE(snmp.hasModelQuery());
  Text colour, media;
  EXPECT_TRUE(snmp.getModelInfo(colour, media));
  EXPECT_EQ(colour, u"color");
  Text kind;
  capsdb::Int32List ids;
  EXPECT_TRUE(snmp.getOptionIds(&kind, &ids));
  EXPECT_EQ(kind, u"option");
  EXPECT_EQ(ids, (capsdb::Int32List{3, 7}));

  // The device-link route: largest media always "nota4", no media types, so
  // an empty list is stored.
  describeSample("port.error=5\ncb.open.error=31\n");
  DeviceInfoUpdater link(modulePath());
  ASSERT_EQ(link.open(data.accessor(), {[] { return Text(u"P1"); }, [] { return Text(u"tamvor"); }}), 0u);
  EXPECT_TRUE(link.getModelInfo(colour, media));
  EXPECT_EQ(media, u"nota4");
  CustomMediaTypeList types;
  EXPECT_EQ(link.getDeviceMediaTypes(&types, data.accessor()), 1);
  // The count is needed besides the read: an empty list alone would not show that a value was
  // written.
  EXPECT_EQ(data.values.count(u"CDB_CUSTOM_MEDIA_TYPE"), 1u);
  EXPECT_TRUE(readCustomMediaTypes(data.accessor()).empty());

  // The port name of "dptportname".
  describeSample();
  Text address;
  // The description was reset without faults just before, so the fetcher meets a printer whose
  // routes all work.
  auto fetch = makePortNameFetcher(data.accessor(), {[] { return Text(u"P1"); }, [] { return Text(); }}, modulePath());
  EXPECT_TRUE(fetch(address));
  EXPECT_EQ(address, u"192.0.2.10");
}

namespace {

// A device of this model that answers only whether it prints securely; its
// trays cannot be read.
class SecureDeviceWithoutTrays : public DeviceInfoUpdater {
 public:
  uint32_t open(const capsdb::PrinterDataAccessor&, const DevicePrinterInfo&) override { return 0; }
  // 0 means the device is the loaded model, so the update keeps the current table and the items
  // the test added to it.
  uint32_t compareModel(const Text&) override { return 0; }
  int32_t getDeviceMediaTypes(CustomMediaTypeList*, const capsdb::PrinterDataAccessor&) override { return 0; }
  bool getOptionIds(Text*, capsdb::Int32List*) override { return false; }
  bool getPluginFunctions(capsdb::TextList&) override { return false; }
  bool getSecurityPrint(bool& supported) override {
    supported = true;
    return true;
  }
  bool listTrays(DeviceTrayList*) override { return false; }
  bool getMemory(Text&) override { return false; }
};

std::unique_ptr<capsdb::PickOneOption> option(const Text& name, capsdb::RuleList rules = {}) {
  return std::make_unique<capsdb::PickOneOption>(name, std::move(rules), capsdb::DataValuePtrList(),
                                                 capsdb::TextPairList(), capsdb::TextList(), capsdb::Int32List(),
                                                 capsdb::Int32List());
}

// The table owns the item. The pointer returned is taken before the move and stays good only while
// that table keeps the item.
capsdb::PickOneItem* addPick(ItemTable& table, const Text& name, const Text& value, capsdb::OptionList options) {
  auto item = std::make_unique<capsdb::PickOneItem>(name, u"feature", value, false, 0, capsdb::DataInfoList(),
                                                    capsdb::RuleList(), std::move(options));
  capsdb::PickOneItem* raw = item.get();
  table.add(std::move(item));
  return raw;
}

// "printer_securityprint" and an item whose option "secure" is free only
// while it is "on".
capsdb::PickOneItem* addSecureJob(ItemTable& table) {
  capsdb::OptionList onOff;
  onOff.push_back(option(u"off"));
  onOff.push_back(option(u"on"));
  addPick(table, u"printer_securityprint", u"off", std::move(onOff));
  capsdb::ConditionList conditions;
  // The rule holds while the switch is "off", and a rule that holds disables its option. With "on"
  // the condition fails and "secure" becomes free.
  conditions.push_back(
      std::make_unique<capsdb::ConditionExpression>(&table, u"printer_securityprint", u"==", u"off"));
  capsdb::RuleList rules;
  rules.push_back(std::make_unique<capsdb::ConditionSet>(&table, capsdb::ValueText(), capsdb::ValueText(),
                                                         std::move(conditions)));
  capsdb::OptionList options;
  options.push_back(option(u"normal"));
  // Added second, because the test reads this option by index 1.
  options.push_back(option(u"secure", std::move(rules)));
  capsdb::PickOneItem* job = addPick(table, u"securejob", u"normal", std::move(options));
  // Evaluates the new rule at once; the test asserts the disabled state before any update has run.
  table.recomputeAll();
  return job;
}

}  // namespace

// The tray request fails last: what the steps before it set still reaches
// the rules, in the full recompute that ends every update.
TEST_F(DeviceUpdateTest, AFailedTrayRequestStillRecomputes) {
  describeSample();
  SampleDatabase db(u"Teska Sample Printer", packageModule());
  ASSERT_TRUE(db.loaded_);
  capsdb::PickOneItem* job = addSecureJob(db.items());
  ASSERT_TRUE(job->getDescription()->kindData.options[1]->disabled);
  SecureDeviceWithoutTrays device;
  // The status is still 0 although listTrays() fails.
  EXPECT_EQ(updateNow(db, device), 0u);
  EXPECT_EQ(db.value(u"printer_securityprint"), u"on");
  EXPECT_FALSE(job->getDescription()->kindData.options[1]->disabled);
  // Exactly one recompute: neither the load nor addSecureJob() goes through the counted method.
  EXPECT_EQ(db.recomputes, 1);
}

// Each display name is 200 characters plus a line break and a further line. Written as it is, that
// break would shift the lines of all records after it.
TEST(CustomMediaTypeValue, BoundedAndLineSafe) {
  CustomMediaTypeList types;
  for (int i = 0; i < 8; ++i)
    types.push_back({u"plain", u"+custom" + capsdb::decimalText(i + 1), Text(200, u'x') + u"\nplain", i});
  Text value = formatCustomMediaTypes(types);
  // The limit applies to the whole value, so fewer than eight records may come back; the test asks
  // only that some do.
  EXPECT_LE(value.size(), kMaxCustomMediaValue);
  CustomMediaTypeList back = parseCustomMediaTypes(value);
  ASSERT_FALSE(back.empty());
  for (const CustomMediaType& t : back) {
    EXPECT_EQ(t.baseName, u"plain");
    EXPECT_EQ(t.displayName, Text(kMaxCustomMediaName, u'x'));  // the injected line is gone
  }
  // A record takes four lines, each closed by a line break. Equal counts show that no stray line
  // and no cut record is in the value.
  EXPECT_EQ(back.size() * 4, static_cast<size_t>(std::count(value.begin(), value.end(), u'\n')));
  EXPECT_TRUE(parseCustomMediaTypes(u"plain\n+custom1\nname").empty());  // no half records
}
