/*
 * Runs UsageLog against a fake capabilities database and folder-backed storage, then reads the
 * JSON document it leaves, where a count sits under model name, kind, item name and value. The
 * fixture owns one storage base and one database, and each closing builds new LocalStorage objects
 * over that base, which is how counts carry from one closing to the next within a test. Tests
 * change the fake's items between closings and compare the counts that result.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include <memory>
#include <string>

#include "FakeCapsDB.h"
#include "LocalStorage.h"
#include "StorageFileAccess.h"
#include "StoragePathHelpers.h"
#include "UsageLog.h"

namespace {

// A printing-preferences session's storage and database, closed with OK as
// often as a test likes; every closing is a session of its own.
class UsageLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    caps_.modelName = u"Model M";
    caps_.items[u"duplex"] = {u"pickone", u"off", u"off"};
    // The default pattern needs at least one character after "btn_", so btn_ok is skipped while
    // btn_ stays; mydptportname ends in a skipped name without being one.
    caps_.items[u"btn_ok"] = {u"pickone", u"x", u"x"};
    caps_.items[u"btn_"] = {u"pickone", u"y", u"y"};
    caps_.items[u"dptportname"] = {u"pickone", u"p", u"p"};
    caps_.items[u"mydptportname"] = {u"pickone", u"q", u"q"};
    caps_.items[u"copies"] = {u"range", u"1", u"1"};
    caps_.items[u"title"] = {u"string", u"t", u""};
    caps_.items[u"layout"] = {u"table", u"t", u""};
  }
  // One closing with OK: a new session's storage, the shortcut it had selected.
  Json::Value closeWithOk(const std::u16string& shortcut, const std::u16string& pattern = u"btn_.+|dptportname") {
    std::shared_ptr<LocalStorage> storage(LocalStorage::create(u"Tesnav Driver", u"usagelog", &base_));
    storage->setDefaultsDocument(u"gui/main", u"documentproperties_defaults");
    if (!shortcut.empty())
      storeValueAtPath(*storage, u"gui/main", u"documentproperties_defaults", u".shortcut_initial", shortcut);
    UsageLog(&meta_, storage, u"gui/log", u"feature_count", pattern).run();
    // Reading through a second storage shows what reached base_, not what the first object still
    // holds in memory.
    std::shared_ptr<LocalStorage> reader(LocalStorage::create(u"Tesnav Driver", u"usagelog", &base_));
    const Json::Value* document = reader->getDocument(u"gui/log", u"feature_count");
    // Copied out because reader ends here. Without a document the null value makes later lookups
    // read as 0, so expectations fail instead of crashing.
    return document ? *document : Json::Value();
  }

  FolderStorageFileAccess base_;
  FakeCapsDB caps_;
  // Declared after caps_ because it keeps a pointer to it and must be destroyed first.
  FakeMetaData meta_{&caps_};
};

TEST_F(UsageLogTest, CountsThePickOneFeaturesTheSkipPatternLeaves) {
  const Json::Value log = closeWithOk(u"My A4");
  const Json::Value& pickone = log["Model M"]["pickone"];
  EXPECT_EQ(pickone["duplex"]["off"].asInt(), 1);
  EXPECT_EQ(pickone["btn_"]["y"].asInt(), 1) << "btn_ with nothing after it is counted";
  EXPECT_EQ(pickone["mydptportname"]["q"].asInt(), 1) << "only the whole name is matched";
  for (const char* skipped : {"btn_ok", "dptportname", "copies", "title", "layout"})
    EXPECT_FALSE(pickone.isMember(skipped)) << skipped;
  EXPECT_EQ(log["Model M"]["shortcut"]["My A4"].asInt(), 1);
  EXPECT_EQ(caps_.outstanding(), 0u) << "every item released";
}

TEST_F(UsageLogTest, EveryClosingAddsOneAndKeepsTheOthersCounts) {
  closeWithOk(u"My A4");
  // The changed value gets a counter of its own, so "off" and "long" end at 1 each while the
  // unchanged btn_ reaches 2.
  caps_.items[u"duplex"].current = u"long";
  const Json::Value log = closeWithOk(u"");
  EXPECT_EQ(log["Model M"]["pickone"]["duplex"]["off"].asInt(), 1);
  EXPECT_EQ(log["Model M"]["pickone"]["duplex"]["long"].asInt(), 1);
  EXPECT_EQ(log["Model M"]["pickone"]["btn_"]["y"].asInt(), 2);
  EXPECT_EQ(log["Model M"]["shortcut"]["My A4"].asInt(), 1);
  EXPECT_EQ(log["Model M"]["shortcut"][""].asInt(), 1) << "no shortcut recorded: counted under \"\"";
}

TEST_F(UsageLogTest, NamesWithDotsStayWholeAndANonIntegerCounterRestarts) {
  caps_.modelName = u"Model.M";
  caps_.items[u"paper.size"] = {u"pickone", u"a4", u"a4"};
  std::shared_ptr<LocalStorage> storage(LocalStorage::create(u"Tesnav Driver", u"usagelog", &base_));
  // Puts text where a counter belongs; the closing below must leave 1 there. The four names fill
  // the % places as separate arguments, so the dot in Model.M does not split the path.
  storeValueAtPath(*storage, u"gui/log", u"feature_count", u".%.%.%.%", u"many",
                   {u"Model.M", u"pickone", u"duplex", u"off"});
  // closeWithOk opens its own storage and would not see the seeded text unless it were saved
  // first.
  storage->saveDocument(u"gui/log", u"feature_count", false);
  const Json::Value log = closeWithOk(u"", u"");
  EXPECT_EQ(log["Model.M"]["pickone"]["paper.size"]["a4"].asInt(), 1);
  EXPECT_EQ(log["Model.M"]["pickone"]["duplex"]["off"].asInt(), 1);
  EXPECT_EQ(log["Model.M"]["pickone"]["btn_ok"]["x"].asInt(), 1) << "an empty pattern counts every pick-one feature";
}

// A database that knows no model name.
class NamelessCapsDB : public FakeCapsDB {
 public:
  // The base class returns modelName.c_str(), which is never null even for an empty name, so a
  // null needs this override.
  const char16_t* getModelName() override { return nullptr; }
};

TEST_F(UsageLogTest, ANullModelNameCountsAsEmpty) {
  NamelessCapsDB caps;
  caps.items[u"duplex"] = {u"pickone", u"off", u"off"};
  // The fixture's meta_ is bound to caps_, so this database needs its own interface.
  FakeMetaData meta(&caps);
  std::shared_ptr<LocalStorage> storage(LocalStorage::create(u"Tesnav Driver", u"usagelog", &base_));
  UsageLog(&meta, storage, u"gui/log", u"feature_count", u"").run();
  const Json::Value* log = storage->getDocument(u"gui/log", u"feature_count");
  ASSERT_TRUE(log);
  EXPECT_EQ((*log)[""]["pickone"]["duplex"]["off"].asInt(), 1);
}

}  // namespace
