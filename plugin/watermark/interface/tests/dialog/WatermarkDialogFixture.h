// The watermark dialog's values without its window: a store over preset and
// user lists in memory, a data model over the GUI's fake capabilities
// database holding the watermark settings, and the driver archive's
// wordings and papers behind the metadata interface (through tesnavpw's
// configuration, as the plug-in reads them).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "CriticalSection.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "LangDB.h"
#include "LocalStorage.h"
#include "MemoryStorage.h"
#include "MetaDataAdapter.h"
#include "PaperDB.h"
#include "PrinterHandle.h"
#include "WatermarkListFixture.h"
#include "WatermarkListStorage.h"
#include "WatermarkStore.h"
#include "WordingSource.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"

// Has no text of its own to offer: the model name is empty and each lookup returns false, so the
// wordings the tests compare with do not come from a printer model.
class NoModelWordingSource : public WordingSource {
 public:
  std::u16string modelName() override { return {}; }
  bool itemDisplayName(const std::u16string&, std::u16string&) override { return false; }
  bool optionDisplayName(const std::u16string&, const std::u16string&, std::u16string&) override { return false; }
  bool limitTexts(const std::u16string&, std::u16string&, std::u16string&) override { return false; }
  bool commonWithoutModel() const override { return true; }
};

// The tests work on store_ and on caps_, which holds what the dialog shows. The two are separate:
// SetUp() copies the store's current entry into caps_ once, and after that only the code under
// test or the test itself carries values across.
class WatermarkDialogTest : public ::testing::Test {
 protected:
  // The order matters: the printer must exist before its handle is opened, and the databases need
  // the module, the attached lock and the handle. A failed assertion ends SetUp() early, so
  // TearDown() must cope with a part of it done.
  void SetUp() override {
    ::setenv("TESNAV_LCID", "0x0409", 1);
    tesnav::spool::PrinterConfig config;
    config.name = u"Watermark Printer";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    printer_ = PrinterHandle::create(config.name, 0);
    lock_.attach();
    const std::string path = std::string(TESNAV_DRIVER_DIR) + "/Plugin/tesnavpw.dll";
    module_ = LoadLibraryExW(tesnav::windowsPath(path).c_str(), nullptr, 0);
    ASSERT_NE(module_, nullptr) << path;
    lang_.reset(CreateLangDB(module_, &lock_, printer_.get(), &wordingSource_));
    ASSERT_NE(lang_, nullptr);
    paper_.reset(PaperDB::create(module_, &lock_, printer_.get(), nullptr));
    // Plain pointers; lang_ and paper_ remain the owners. A test can set meta_.lang to null to try
    // the dialog without wordings and loses nothing by it.
    meta_.lang = lang_.get();
    meta_.paper = paper_.get();

    // Gives the rows Secret, Mine, Other in this order, with the preset current. Tests rely on the
    // count of three and on which row is the neighbour of a deleted one.
    base_.put(u".\\plugin\\watermark\\list\\en\\watermark_settings.json", R"({"factory_watermarks": ["secret"]})");
    base_.put(u".\\plugin\\watermark\\list\\en\\secret.json", preset("secret", "Liberation Sans"));
    base_.put(u".\\plugin\\watermark\\list\\users\\watermark_settings.json", R"({"factory_watermarks": ["a", "b"]})");
    base_.put(u".\\plugin\\watermark\\list\\users\\a.json", user("Mine"));
    base_.put(u".\\plugin\\watermark\\list\\users\\b.json", user("Other"));
    storage_ = LocalStorage::create(u"Teska Driver", u"P1", &base_);
    store_ = WatermarkStore::create(WatermarkListStorage::create(storage_, wordings_), wordings_);
    ASSERT_NE(store_, nullptr);

    // The dialog shows the store's current entry: texts, numbers in their
    // ranges and choices with their options, as the plug-in defines them.
    for (const auto& setting : store_->getCurrentSettings())
      caps_.items[setting.first] = FakeItem(u"string", setting.second, setting.second, 0, 0, 256);
    // The millimetre limits are the inch limits times 2.54, rounded: 414 gives 1051.56 and so
    // 1052, 585 gives 1485.9 and so 1486.
    const struct {
      const char16_t* name;
      int32_t min, max;
    } ranges[] = {{u"wmk_fontsize", 6, 300},          {u"wmk_angle", -180, 180},
                  {u"wmk_density", 0, 100},           {u"wmk_positionx_inch", -414, 414},
                  {u"wmk_positiony_inch", -585, 585}, {u"wmk_positionx_mm", -1052, 1052},
                  {u"wmk_positiony_mm", -1486, 1486}};
    for (const auto& range : ranges) {
      // The item exists already from the loop above, so only its kind and limits change and the
      // current value stays.
      FakeItem& item = caps_.items[range.name];
      item.kind = u"range";
      item.minLength = range.min;
      item.maxLength = range.max;
    }
    // The names are copied once, so the options of wmk_namelist do not follow later changes of the
    // store by themselves.
    const std::pair<const char16_t*, std::vector<std::u16string>> choices[] = {
        {u"wmk_namelist", store_->getNames()},
        {u"wmk_font", {u"Liberation Sans", u"Liberation Serif", u"DejaVu Sans"}},
        {u"wmk_fontstyle",
         {u"wmk_fontstyle_regular", u"wmk_fontstyle_bold", u"wmk_fontstyle_italic", u"wmk_fontstyle_bolditalic"}},
        {u"wmk_color",
         {u"wmk_color_black", u"wmk_color_red", u"wmk_color_green", u"wmk_color_blue", u"wmk_color_lightblue",
          u"wmk_color_purple", u"wmk_color_yellow"}},
        {u"wmk_firstpageonly", {u"off", u"on"}},
        {u"wmk_opaque", {u"off", u"on"}}};
    for (const auto& choice : choices) {
      FakeItem& item = caps_.items[choice.first];
      item.kind = u"pickone";
      item.options = choice.second;
    }
    // These two are no watermark settings, so the copy from the store did not create them.
    caps_.items[u"documentsize"] = FakeItem(u"pickone", u"a4", u"a4");
    caps_.items[u"orientation"] = FakeItem(u"pickone", u"portrait", u"portrait");
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    model_ = DataModel::create(&meta_, nullptr, access_);
    // Comes last, so that tests count boxes from zero whatever the steps above have shown.
    tesnav::msgbox::reset();
  }
  // The reverse of SetUp(): the model goes before the databases it reaches through meta_, the
  // databases before the module they were created from, and the lock they were given is detached
  // at the end. The module is null when SetUp() stopped before loading it.
  void TearDown() override {
    model_.reset();
    paper_.reset();
    lang_.reset();
    if (module_) FreeLibrary(module_);
    lock_.detach();
  }

  // Reading a name that is not there creates an empty item, so after a test has erased an item,
  // asking for its value would bring it back.
  std::u16string value(const std::u16string& name) { return caps_.items[name].current; }
  // Writes straight into the item, past the data model: neither limits nor options are checked
  // here, and the test must give a value the dialog could hold.
  void set(const std::u16string& name, const std::u16string& text) { caps_.items[name].current = text; }
  std::u16string wording(const char16_t* key) { return lang_->getWording(key, 0); }
  // A button's caption as the dialog shows it, its mnemonic mark kept.
  std::u16string caption(const char16_t* key) { return lang_->getWording(key, LangDB::kKeepAccelerators); }

  // Members are destroyed from the last to the first, so the handle, the lock and base_ outlive
  // the objects that were given their addresses.
  std::unique_ptr<PrinterHandle> printer_;
  CriticalSection lock_;
  HMODULE module_ = nullptr;
  NoModelWordingSource wordingSource_;
  std::unique_ptr<LangDB> lang_;
  std::unique_ptr<PaperDB> paper_;
  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  MemoryStorage base_;
  std::shared_ptr<FakeWordings> wordings_ = std::make_shared<FakeWordings>();
  std::shared_ptr<LocalStorage> storage_;
  std::shared_ptr<WatermarkStore> store_;
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<DataModel> model_;
};
