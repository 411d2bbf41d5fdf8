// The user's damaged watermark list: the damaged file kept aside and told
// in words (never the parser's box), the list made again from what can be
// read, and a lost watermark that saved settings chose made again from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "LocalStorage.h"
#include "MemoryStorage.h"
#include "StringUtil.h"
#include "WatermarkListFixture.h"
#include "WatermarkListStorage.h"
#include "WatermarkStore.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

// Opens a user's watermark list whose files were damaged or removed on disk and checks what is
// read, what is kept aside and what the user is told. Each round starts from a fresh root with an
// index file and three watermarks, A, B and C; a test then spoils a file and opens a store on it.
// Opening again stands for a later session, which must find a repaired list and stay quiet. A
// watermark reported as lost can be made again once from settings that still describe it.
class ListRepair : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  // Also called for each row of the damage table, so that no repair or message box of one row
  // reaches the next. The storage has to be made before the files, because it is what tells the
  // user folder they go into.
  void fresh() {
    tesnav::testing::freshRoot();
    tesnav::msgbox::reset();
    storage_ = LocalStorage::create(u"Teska Driver", u"P1", &base_);
    folder_ = tesnav::nativePath(storage_->userFolder()) + "/plugin/watermark/";
    fs::create_directories(folder_ + "list/users");
    put("watermark_settings", R"({"factory_watermarks": ["users", "users1", "users2"]})");
    put("users", user("A"));
    put("users1", user("B"));
    put("users2", user("C"));
  }
  void put(const std::string& stem, const std::string& text) {
    std::ofstream(folder_ + "list/users/" + stem + ".json", std::ios::binary) << text;
  }
  // A missing copy gives a marker and not an empty string, since the copy of an empty list file is
  // itself empty and has to count as present.
  std::string aside(const std::string& file) {
    std::ifstream in(folder_ + "damaged/" + file, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "(none)";
  }
  // Builds a new storage and store over the same folder, so what the new store knows of an earlier
  // one comes from what was stored.
  std::shared_ptr<WatermarkStore> open() {
    storage_ = LocalStorage::create(u"Teska Driver", u"P1", &base_);
    return WatermarkStore::create(WatermarkListStorage::create(storage_, wordings_), wordings_);
  }

  MemoryStorage base_;
  std::shared_ptr<FakeWordings> wordings_ = std::make_shared<FakeWordings>();
  std::shared_ptr<LocalStorage> storage_;
  std::string folder_;
};

TEST_F(ListRepair, DamageIsKeptAsideToldInWordsAndTheRestIsRead) {
  // Wordings are given for the two damaged cases only. For a missing file the wording comes back
  // empty, and the box is expected to begin with the key itself, as the table shows.
  const std::u16string listTold = u"The list could not be read; kept as:";
  const std::u16string entryTold = u"A watermark could not be read; kept as:";
  wordings_->words[u"wmk_warning_list_damaged"] = listTold;
  wordings_->words[u"wmk_warning_entry_damaged"] = entryTold;
  const WatermarkNameList all{u"A", u"B", u"C"}, withoutB{u"A", u"C"};
  const char* const list = "watermark_settings";
  const char* const listKept = "watermark_settings_damaged.json";
  const struct Case {
    const char* name;
    const char* stem;  // the file damaged or removed
    const char* text;  // nullptr: removed
    // Refers to one of the two lists above, which live as long as the table does. A spoilt index
    // still yields all three names, as the watermark files are whole; a spoilt users1 costs B
    // alone.
    const WatermarkNameList& names;
    const char* kept;  // the copy kept aside, nullptr: none
    std::u16string told;
    bool lost;
  } cases[] = {
      {"list garbled", list, R"({"factory_watermarks": ["users")", all, listKept, listTold, false},
      {"list of a wrong type", list, "[1, 2]", all, listKept, listTold, false},
      {"list member of a wrong type", list, R"({"factory_watermarks": "users"})", all, listKept, listTold, false},
      {"list empty", list, "", all, listKept, listTold, false},
      {"list missing", list, nullptr, all, nullptr, u"wmk_warning_list_missing", false},
      {"watermark empty", "users1", "", withoutB, "users1_damaged.json", entryTold, true},
      {"watermark garbled", "users1", R"({"settings": {"name": "B)", withoutB, "users1_damaged.json", entryTold, true},
      {"watermark of a wrong type", "users1", R"({"settings": ["B"]})", withoutB, "users1_damaged.json", entryTold,
       true},
      {"watermark missing", "users1", nullptr, withoutB, nullptr, u"wmk_warning_entry_missing", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    const std::string file = folder_ + "list/users/" + c.stem + ".json";
    if (c.text)
      put(c.stem, c.text);
    else
      fs::remove(file);
    // Queued before opening, because the box comes up while the store is being created.
    tesnav::msgbox::scriptReplies({IDOK});
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getNames(), c.names);
    EXPECT_EQ(store->lostUserEntries(), c.lost);
    if (c.kept) {
      // The copy must match the damaged text byte for byte, so whatever the user had in the file
      // is still there.
      EXPECT_EQ(aside(c.kept), c.text);
    }
    const auto boxes = tesnav::msgbox::records();
    ASSERT_EQ(boxes.size(), 1u);
    // A search from the end limited to position 0 finds the text only as a prefix; what follows
    // it, such as the name of the kept file, is checked apart.
    EXPECT_EQ(boxes[0].text.rfind(c.told, 0), 0u) << WideToUtf8(boxes[0].text);
    EXPECT_NE(boxes[0].caption, u"JSON Syntax Error");
    if (c.kept) {
      EXPECT_NE(boxes[0].text.find(tesnav::utf16FromUtf8(c.kept)), std::u16string::npos);
    }
    // Told once: the list now reads whole, and saving it loses no copy.
    tesnav::msgbox::reset();
    // The messages were cleared just before, so any box found now comes from this second opening.
    store = open();
    EXPECT_EQ(store->getNames(), c.names);
    EXPECT_TRUE(tesnav::msgbox::records().empty());
    store->save();
    if (c.kept) {
      EXPECT_EQ(aside(c.kept), c.text);
    }
  }
}

TEST_F(ListRepair, ALostWatermarkComesBackOnceFromTheSettingsThatChoseIt) {
  put("users1", "{");
  tesnav::msgbox::scriptReplies({IDOK});
  auto store = open();
  ASSERT_EQ(store->getNames(), (WatermarkNameList{u"A", u"C"}));
  store->select(u"A");
  // Borrowing the settings of A gives a complete set; only the name and the text are changed to
  // those B had.
  WatermarkSettings chosen = store->getCurrentSettings();
  chosen[u"wmk_namestring"] = u"B";
  chosen[u"wmk_text"] = u"T B";
  WatermarkSettings blank = chosen;
  blank[u"wmk_text"].clear();
  // A set without text is refused, and so is one whose name is already in the list. Neither
  // refusal uses up the loss, as the valid set below is still accepted.
  EXPECT_FALSE(store->restoreLost(blank));
  chosen[u"wmk_namestring"] = u"A";
  EXPECT_FALSE(store->restoreLost(chosen)) << "a listed name";
  chosen[u"wmk_namestring"] = u"B";
  ASSERT_TRUE(store->restoreLost(chosen));
  // The restored watermark goes to the end and not back to its old place between A and C.
  EXPECT_EQ(store->getNames(), (WatermarkNameList{u"A", u"C", u"B"}));
  EXPECT_FALSE(store->lostUserEntries());
  // Stored at once, and another session lists it without being told again.
  tesnav::msgbox::reset();
  store = open();
  EXPECT_EQ(store->getNames(), (WatermarkNameList{u"A", u"C", u"B"}));
  EXPECT_TRUE(tesnav::msgbox::records().empty());
  // Deleted by the user, it stays deleted: nothing is lost any more.
  store->select(u"B");
  ASSERT_TRUE(store->removeCurrent());
  store->save();
  store = open();
  // The same settings that were accepted before are turned down now: B is absent because it was
  // deleted, not because its file was damaged.
  EXPECT_FALSE(store->restoreLost(chosen));
  EXPECT_EQ(store->getNames(), (WatermarkNameList{u"A", u"C"}));
}

}  // namespace
