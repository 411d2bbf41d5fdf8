// The shortcut tests' world: a fake capabilities database that refuses the
// options it marks unavailable, and a local storage whose driver data ships
// two factory shortcuts.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "JsonHelper.h"
#include "LocalStorage.h"
#include "MetaDataAdapter.h"
#include "ShortcutModel.h"
#include "StorageFileAccess.h"
#include "StoragePathHelpers.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace shortcut_test {

using Names = std::vector<std::u16string>;

// The driver's data in memory.
class DriverData : public StorageFileAccess {
 public:
  // Keyed by the full relative path with backslashes, as in ".\\gui\\shortcut\\f_2up.json"; a key
  // spelled otherwise is simply not found.
  std::map<std::u16string, std::string> files;
  std::vector<std::u16string> list(const std::u16string&) const override { return {}; }
  // An unknown path returns false and leaves the caller's bytes as they were.
  bool read(const std::u16string& path, std::vector<uint8_t>& bytes) const override {
    const auto found = files.find(path);
    if (found == files.end()) return false;
    bytes.assign(found->second.begin(), found->second.end());
    return true;
  }
  // Refuses writes, so the shipped data stays as the test set it and changes have to be kept
  // elsewhere.
  bool write(const std::u16string&, const std::vector<uint8_t>&) const override { return false; }
  FileDateTime fileTime(const std::u16string&) const override { return {}; }
};

// A database that refuses the options it marks unavailable.
class RefusingCapsDB : public FakeCapsDB {
 public:
  // Takes a JSON object of feature names and values. Unknown features and unavailable values are
  // skipped without an error: {"layout": "2up", "staple": "left"} sets the layout, leaves staple
  // at "none" and still returns true. A caller therefore learns of a refusal only by reading the
  // values back. False means the text did not parse, and even that call is recorded.
  bool setMultiItemCurrentValue(const char16_t* text) override {
    calls.push_back("multi " + WideToUtf8(text));
    Json::Value values;
    std::string errors;
    if (!JsonParseText(WideToUtf8(text), values, errors)) return false;
    for (const std::string& name : values.getMemberNames()) {
      auto found = items.find(Utf8ToWide(name));
      const std::u16string value = Utf8ToWide(values[name].asString());
      if (found != items.end() && !found->second.unavailable.count(value)) found->second.current = value;
    }
    return true;
  }
};

class ShortcutFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::testing::freshRoot();
    tesnav::msgbox::reset();
    caps_.modelName = u"Model M";
    // The braces give the kind, the current value and the default, in that order; the printer
    // starts with every feature at its default.
    caps_.items[u"duplex"] = {u"pickone", u"off", u"off"};
    caps_.items[u"layout"] = {u"pickone", u"1up", u"1up"};
    caps_.items[u"colorbw"] = {u"pickone", u"color", u"color"};
    caps_.items[u"staple"] = {u"pickone", u"none", u"none"};
    caps_.items[u"staple"].unavailable = {u"left"};
    // "finisher" is listed as a covered feature but has no item in caps_, so the tests also run
    // with a feature the printer lacks.
    data_.files[u".\\gui\\shortcut\\shortcut_settings.json"] =
        R"({"shortcuts": [], "factory_shortcuts": ["f_duplex", "f_2up"],
            "features": ["duplex", "layout", "colorbw", "staple", "finisher"], "edit_factory_shortcuts": false})";
    // This one is named through name_id, while f_2up carries its name as plain text, so both ways
    // of naming are in play.
    data_.files[u".\\gui\\shortcut\\f_duplex.json"] =
        R"({"name_id": "f_duplex_name", "settings": {"duplex": "longedge", "colorbw": "@default"}})";
    data_.files[u".\\gui\\shortcut\\f_2up.json"] =
        R"({"name": "Two up", "settings": {"layout": "2up", "staple": "left"}})";
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    storage_ = newStorage();
  }
  // Each storage made here reads the same data_, and uses the defaults document that setInitial
  // and initial work on.
  std::shared_ptr<LocalStorage> newStorage() {
    std::shared_ptr<LocalStorage> storage(LocalStorage::create(u"Teska Driver", u"Printer 1", &data_));
    storage->setDefaultsDocument(u"gui/main", u"documentproperties_defaults");
    return storage;
  }
  // Replaces model_ on each call and needs access_ and storage_, so it can only follow SetUp.
  std::shared_ptr<ShortcutModel> create() {
    model_ = DataModel::create(&meta_, nullptr, access_);
    return ShortcutModel::create(model_, storage_, &meta_);
  }
  void setInitial(const std::u16string& id) {
    storeValueAtPath(*storage_, u"gui/main", u"documentproperties_defaults", u".shortcut_initial", id);
  }
  std::u16string initial() {
    return readStorageText(*storage_, u"gui/main", u"documentproperties_defaults", u".shortcut_initial");
  }
  Names currentNames() { return readOwnerStringList(*storage_, u".shortcut_current_names"); }
  std::string outside(const std::string& file) { return folder_ + "/" + file; }
  std::u16string outsideWin(const std::string& file) { return tesnav::windowsPath(folder_) + u"\\" + Utf8ToWide(file); }

  // Declared ahead of meta_, which keeps its address; data_ likewise precedes storage_, so each is
  // destroyed after its user.
  RefusingCapsDB caps_;
  FakeMetaData meta_{&caps_};
  DriverData data_;
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<LocalStorage> storage_;
  std::shared_ptr<DataModel> model_;
  std::string folder_ = tesnav::testing::tempFolder();
};

}  // namespace shortcut_test
