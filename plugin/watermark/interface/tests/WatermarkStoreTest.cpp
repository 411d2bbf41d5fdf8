// The stored watermark lists and the store over them: which lists are read,
// how entries convert, the checks of additions and changes, removal, save
// and revert, and the files the user list is written to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FontList.h"
#include "LocalStorage.h"
#include "MemoryStorage.h"
#include "PluginWordings.h"
#include "WatermarkListStorage.h"
#include "WatermarkStore.h"
#include "SplitWideString.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"
#include "WatermarkListFixture.h"

namespace {

// Every open() builds a new storage, list storage and store over the same base_. What a later
// open() knows of an earlier store's edits can therefore only have come through that store's
// save(), which writes under the user folder and leaves base_ as the test filled it.
class Store : public ::testing::Test {
 protected:
  // A new root per test, because lists saved by one test would otherwise be read by the next in
  // place of its base_ documents.
  void SetUp() override { tesnav::testing::freshRoot(); }

  // The stems go into the JSON array as they stand, so the caller writes the quotes and commas and
  // can slip in a value that is no string. A second call with the same name replaces the document,
  // as the tests do to swap or empty a list between two open() calls.
  void list(const std::u16string& name, const std::string& stems) {
    base_.put(u".\\plugin\\watermark\\list\\" + name + u"\\watermark_settings.json",
              R"({"factory_watermarks": [)" + stems + "]}");
  }
  // The stem must match a string given to list(), or the entry is not found from the list. Put all
  // documents in place before open(), which is where the store reads them.
  void entry(const std::u16string& listName, const std::u16string& stem, const std::string& json) {
    base_.put(u".\\plugin\\watermark\\list\\" + listName + u"\\" + stem + u".json", json);
  }
  // Four items give two presets: 7 and "missing" drop out. "secret" has a wording and shows as
  // "Secret", while "draft" shows as its key, wmk_name_draft, and asks for a font that gets
  // replaced on loading.
  void presets() {
    list(u"en", R"("secret", 7, "missing", "draft")");
    entry(u"en", u"secret", preset("secret", "Liberation Sans"));
    entry(u"en", u"draft", preset("draft", "Teska Gothic Pro"));
  }
  void users(const std::string& stems) { list(u"users", stems); }

  // Also replaces storage_ and lists_, so userFile() looks through the storage of the store opened
  // last.
  std::shared_ptr<WatermarkStore> open() {
    storage_ = LocalStorage::create(u"Teska Driver", u"P1", &base_);
    lists_ = WatermarkListStorage::create(storage_, wordings_);
    return WatermarkStore::create(lists_, wordings_);
  }
  // The user's stored list as files, read again from a fresh storage.
  std::vector<std::u16string> storedNames() {
    // Goes around WatermarkStore on purpose: readList() returns the stored entries as they are, so
    // duplicates and entries hidden behind another name are visible here though getNames() leaves
    // them out.
    auto again = LocalStorage::create(u"Teska Driver", u"P1", &base_);
    auto lists = WatermarkListStorage::create(std::move(again), wordings_);
    WatermarkEntryList entries;
    lists->readList(entries, u"users");
    std::vector<std::u16string> names;
    // An entry without a literal name is marked "id:", so a name stored by key cannot pass for one
    // stored as text.
    for (auto& e : entries) names.push_back(e.count(u"name") ? e[u"name"] : u"id:" + e[u"name_id"]);
    return names;
  }
  // A file that does not exist reads as an empty string, which is how the tests check that no
  // document was written. Needs an earlier open(), since storage_ is null before it.
  std::string userFile(const std::u16string& file) {
    std::ifstream in(tesnav::nativePath(storage_->userFolder() + u"plugin\\watermark\\list\\users\\" + file));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A full set of settings, as the dialog would hand over: all values of the current entry with
  // the given ones laid over them. Ids and type of the current entry come along unless the test
  // overrides them, which matters when the current entry is a preset.
  WatermarkSettings changed(const WatermarkStore& store, std::map<std::u16string, std::u16string> values) {
    WatermarkSettings s = store.getCurrentSettings();
    for (auto& [k, v] : values) s[k] = v;
    return s;
  }

  // Declared before storage_ and lists_ and so destroyed after them: the storage is created with
  // its address.
  MemoryStorage base_;
  std::shared_ptr<FakeWordings> wordings_ = std::make_shared<FakeWordings>();
  std::shared_ptr<LocalStorage> storage_;
  std::shared_ptr<WatermarkListStorage> lists_;
};

TEST_F(Store, ReadsPresetsOfOneLanguageThenTheUsers) {
  presets();
  users(R"("users", "users1")");
  entry(u"users", u"users", user("Mine"));
  // Left out of the names while the preset holds "Secret", and listed again further down once no
  // preset is read.
  entry(u"users", u"users1", user("Secret"));  // a preset's shown name
  auto store = open();
  ASSERT_TRUE(store);
  // "missing" names no document; 7 is no string.
  EXPECT_EQ(store->getNames(), (WatermarkNameList{u"Secret", u"wmk_name_draft", u"Mine"}));
  EXPECT_EQ(store->getCurrentName(), u"Secret");
  WatermarkSettings s = store->getCurrentSettings();
  EXPECT_EQ(s[u"wmk_text"], u"SECRET");
  EXPECT_EQ(s[u"wmk_fontstyle"], u"wmk_fontstyle_bold");
  EXPECT_EQ(s[u"wmk_color"], u"wmk_color_red");
  EXPECT_EQ(s[u"wmk_type"], u"wmk_type_preset");
  EXPECT_EQ(s[u"wmk_nameid"], u"wmk_name_secret");
  // Pins the number of values, so a setting added to or dropped from the store shows up here.
  EXPECT_EQ(s.size(), 18u);

  // Only the fallback language has presets.
  wordings_->current = u"fr";
  // Here ja is the fallback. The names expected below lack wmk_name_draft, which shows that ja's
  // list was read: en still has both presets, but is neither the current language nor the fallback
  // any more.
  list(u"ja", R"("secret")");
  entry(u"ja", u"secret", preset("secret", "Liberation Sans"));
  EXPECT_EQ(open()->getNames(), (WatermarkNameList{u"Secret", u"Mine"}));
  // No presets at all: the first user entry is current.
  wordings_->fallback = u"de";
  auto bare = open();
  // Without the preset in front of it the user's own "Secret" is no longer a duplicate, so both
  // user entries appear in stored order.
  EXPECT_EQ(bare->getNames(), (WatermarkNameList{u"Mine", u"Secret"}));
  EXPECT_EQ(bare->getCurrentName(), u"Mine");
}

// findCurrentValue() must agree with the map of getCurrentSettings() for each name in it, and must
// leave its output alone when it returns false.
TEST_F(Store, OneCurrentValueIsTheOneOfTheCurrentSettings) {
  presets();
  auto store = open();
  const WatermarkSettings all = store->getCurrentSettings();
  ASSERT_FALSE(all.empty());
  for (const auto& [name, value] : all) {
    // Preset to a text no setting has, so that a value found to be empty differs from one that was
    // not written.
    std::u16string one = u"unset";
    EXPECT_TRUE(store->findCurrentValue(name, one)) << std::string(name.begin(), name.end());
    EXPECT_EQ(one, value);
  }
  std::u16string one = u"unset";
  EXPECT_FALSE(store->findCurrentValue(u"wmk_print", one));  // no column of that name
  // An empty preset list and no user documents leave the store without rows, so even a valid
  // column name finds nothing.
  list(u"en", "");
  EXPECT_FALSE(open()->findCurrentValue(u"wmk_text", one));  // no current entry
  EXPECT_EQ(one, u"unset");
}

// The expected face comes from a FontList of the test's own, as it depends on the fonts installed.
// The check that it is not empty keeps the comparison from passing on two empty strings.
TEST_F(Store, PresetFontsThatCannotShowTheirTextBecomeTheDefaultFace) {
  presets();
  users(R"("users")");
  entry(u"users", u"users", user("Mine"));
  auto store = open();
  FontList fonts;
  ASSERT_TRUE(fonts.enumerate());
  ASSERT_FALSE(fonts.defaultFace().empty());
  const auto all = store->getAllSettings();
  // Same order as the names: secret, draft, then the user's entry. Both draft and Mine ask for
  // Teska Gothic Pro, but only the preset is changed.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].at(u"wmk_font"), u"Liberation Sans");
  EXPECT_EQ(all[1].at(u"wmk_font"), fonts.defaultFace());
  EXPECT_EQ(all[2].at(u"wmk_font"), u"Teska Gothic Pro");  // users keep theirs
}

// Tokens are looked up by their text, not by the field they stand in: "red" under fontstyle still
// becomes wmk_color_red. A token the table does not know, such as "heavy", becomes empty, and so
// does a value that is not a string.
TEST_F(Store, OneTokenTableForEveryField) {
  users(R"("users")");
  entry(u"users", u"users",
        R"({"settings": {"name": "Odd", "text": "t", "fontstyle": "red", "color": "heavy", "angle": 45,
            "density": "", "opaque": "on", "type": "users"}})");
  auto store = open();
  WatermarkSettings s = store->getCurrentSettings();
  EXPECT_EQ(s[u"wmk_fontstyle"], u"wmk_color_red");
  EXPECT_EQ(s[u"wmk_color"], u"");
  EXPECT_EQ(s[u"wmk_angle"], u"");  // a number, not a string
  EXPECT_EQ(s[u"wmk_density"], u"");
  EXPECT_EQ(s[u"wmk_opaque"], u"on");
  // The way back uses the same table, so wmk_color_red in the font style returns to "red". A
  // literal name is written as name, and no empty name_id is added beside it.
  const WatermarkEntry back = store->settingsToEntry(s);
  EXPECT_EQ(back.at(u"fontstyle"), u"red");
  EXPECT_EQ(back.at(u"name"), u"Odd");
  EXPECT_EQ(back.count(u"name_id"), 0u);
}

TEST_F(Store, ChecksOfAdditionsAndChanges) {
  presets();
  users(R"("users")");
  entry(u"users", u"users", user("Mine"));
  auto store = open();
  WatermarkEntryCheck check;
  // Names are compared exactly: "mine" is accepted beside "Mine". A blank name counts as blank and
  // not as an overlap, and a blank text is reported on its own or together with the name.
  struct AddCase {
    const char16_t* name;
    const char16_t* text;
    bool ok, blank, overlap, textBlank;
  } adds[] = {{u"Mine", u"x", false, false, true, false},
              {u"mine", u"x", true, false, false, false},
              {u"", u"", false, true, false, true},
              {u"New", u"", false, false, false, true}};
  // The same check object serves all cases, so the flags expected to be false also show that
  // validateAdd() clears what the case before it set.
  for (const AddCase& c : adds) {
    const bool ok = store->validateAdd(changed(*store, {{u"wmk_namestring", c.name}, {u"wmk_text", c.text}}), check);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(check.nameBlank, c.blank);
    EXPECT_EQ(check.nameOverlap, c.overlap);
    EXPECT_EQ(check.textBlank, c.textBlank);
    EXPECT_FALSE(check.preset);
  }
  // The current entry is a preset: no change.
  EXPECT_FALSE(store->update(changed(*store, {{u"wmk_text", u"other"}}), check));
  EXPECT_TRUE(check.preset);
  // Settings without any change are reported as an overlap, and that comes before the preset
  // check: the current entry is still a preset here, yet the preset flag stays off.
  EXPECT_FALSE(store->update(store->getCurrentSettings(), check));
  EXPECT_TRUE(check.nameOverlap && !check.preset && !check.nameBlank && !check.textBlank);

  // From here on a user entry is current. Taking the name of another row is refused, but keeping
  // its own name with a new text is no overlap, and a free name renames it in place.
  store->select(u"Mine");
  EXPECT_FALSE(store->update(changed(*store, {{u"wmk_namestring", u"Secret"}}), check));
  EXPECT_TRUE(check.nameOverlap);
  ASSERT_TRUE(store->update(changed(*store, {{u"wmk_namestring", u"Mine"}, {u"wmk_text", u"again"}}), check));
  ASSERT_TRUE(store->update(changed(*store, {{u"wmk_namestring", u"Renamed"}}), check));
  EXPECT_EQ(store->getCurrentName(), u"Renamed");
  EXPECT_EQ(store->getNames().back(), u"Renamed");
  EXPECT_EQ(store->getCurrentValue(u"wmk_type"), u"wmk_type_users");

  // The type handed in says preset, yet the new row is a user entry: add() does not take the type
  // from the caller. The new row also becomes the current one.
  ASSERT_TRUE(store->add(changed(*store, {{u"wmk_namestring", u"Added"}, {u"wmk_type", u"wmk_type_preset"}}), check));
  EXPECT_EQ(store->getCurrentName(), u"Added");
  EXPECT_EQ(store->getCurrentValue(u"wmk_namelist"), u"Added");
  EXPECT_TRUE(store->isUserEntry());
}

TEST_F(Store, RemovalSelectsANeighbourAndRevertRestores) {
  users(R"("users", "users1", "users2")");
  entry(u"users", u"users", user("A"));
  entry(u"users", u"users1", user("B"));
  entry(u"users", u"users2", user("C"));
  auto store = open();
  // Starting in the middle shows both directions: after B the next row, C, becomes current. C is
  // then the last row, so its removal falls back to the one before it, A.
  store->select(u"B");
  ASSERT_TRUE(store->removeCurrent());
  EXPECT_EQ(store->getCurrentName(), u"C");
  ASSERT_TRUE(store->removeCurrent());
  EXPECT_EQ(store->getCurrentName(), u"A");
  // The only row: removed, and nothing is current any more.
  ASSERT_TRUE(store->removeCurrent());
  EXPECT_EQ(store->getCurrentName(), u"");
  EXPECT_TRUE(store->getNames().empty());
  EXPECT_FALSE(store->removeCurrent());
  // Nothing was saved, so all three removals are undone at once and the first row is current
  // again.
  store->revert();
  EXPECT_EQ(store->getNames(), (WatermarkNameList{u"A", u"B", u"C"}));
  EXPECT_EQ(store->getCurrentName(), u"A");

  presets();
  auto withPresets = open();
  EXPECT_FALSE(withPresets->removeCurrent());  // a preset
  // Two presets plus A, B and C. The first row is current after open(), and it is a preset, so the
  // removal is refused and the count stays.
  EXPECT_EQ(withPresets->getNames().size(), 5u);
}

// Follows four stored entries through an edit, a removal and a save. The stems are given out anew
// by position, so B moves from users1.json to users.json once A is gone.
TEST_F(Store, SaveWritesTheUserListWithoutGapsOrStaleKeys) {
  presets();
  users(R"("users", "users1", "users2", "users3")");
  entry(u"users", u"users", user("A"));
  // The second argument of user() adds further keys to the settings, here a text_id beside the
  // literal text.
  entry(u"users", u"users1", user("B", R"(, "text_id": "wmk_text_secret")"));
  entry(u"users", u"users2", user("C"));
  entry(u"users", u"users3", user("Secret"));  // hidden behind the preset
  auto store = open();
  store->select(u"B");
  WatermarkEntryCheck check;
  // Edited in the dialog: the text is now literal.
  WatermarkSettings s = changed(*store, {{u"wmk_text", u"plain"}, {u"wmk_textid", u""}});
  // The blanked wmk_textid must remove text_id from the entry. If the key stayed, the stored
  // document would carry both the edited text and a key for a different one.
  ASSERT_TRUE(store->update(s, check));
  store->select(u"A");
  ASSERT_TRUE(store->removeCurrent());
  store->save();
  // "Secret" was never in the names, being hidden by the preset, but saving must not lose it: it
  // is written after the listed entries.
  EXPECT_EQ(storedNames(), (std::vector<std::u16string>{u"B", u"C", u"Secret"}));
  EXPECT_EQ(userFile(u"watermark_settings.json"), "{\"factory_watermarks\":[\"users\",\"users1\",\"users2\"]}\n");
  const std::string b = userFile(u"users.json");
  EXPECT_NE(b.find("\"text\":\"plain\""), std::string::npos) << b;
  EXPECT_EQ(b.find("text_id"), std::string::npos) << b;
  EXPECT_TRUE(userFile(u"users3.json").empty());  // the former last stem is gone
  EXPECT_EQ(b.find("name_id"), std::string::npos);

  // The stored entry loading could not list is all that stays.
  auto again = open();
  // The hidden "Secret" cannot be removed this way, because selecting that name reaches the
  // preset.
  for (const char16_t* name : {u"B", u"C"}) {
    again->select(name);
    ASSERT_TRUE(again->removeCurrent());
  }
  again->save();
  EXPECT_EQ(storedNames(), (std::vector<std::u16string>{u"Secret"}));
}

// Two user entries share the name B and only the first is listed. If removing it left the second
// in the file, B would be back at the next open() as though nothing had been deleted.
TEST_F(Store, ADeletedWatermarkTakesTheHiddenOneOfItsNameWithIt) {
  users(R"("users", "users1", "users2")");
  entry(u"users", u"users", user("A"));
  entry(u"users", u"users1", user("B"));
  entry(u"users", u"users2", user("B", R"(, "text_id": "wmk_text_secret")"));
  auto store = open();
  EXPECT_EQ(store->getNames(), (WatermarkNameList{u"A", u"B"}));
  store->save();
  // Saving alone drops nothing: the hidden B is written as long as a listed B stands for it.
  EXPECT_EQ(storedNames(), (std::vector<std::u16string>{u"A", u"B", u"B"})) << "kept while its name is listed";
  store->select(u"B");
  ASSERT_TRUE(store->removeCurrent());
  store->save();
  EXPECT_EQ(storedNames(), (std::vector<std::u16string>{u"A"}));
  EXPECT_EQ(open()->getNames(), (WatermarkNameList{u"A"})) << "the deletion sticks";
}

// Unlike a removal, a rename must not take the hidden entry along. Once the listed B is called C,
// nothing hides the second B, and the next open() lists it.
TEST_F(Store, ARenamedWatermarkKeepsTheHiddenOneOfItsOldName) {
  users(R"("users", "users1", "users2")");
  entry(u"users", u"users", user("A"));
  entry(u"users", u"users1", user("B"));
  entry(u"users", u"users2", user("B", R"(, "text_id": "wmk_text_secret")"));
  auto store = open();
  store->select(u"B");
  WatermarkEntryCheck check;
  ASSERT_TRUE(store->update(changed(*store, {{u"wmk_namestring", u"C"}}), check));
  store->save();
  EXPECT_EQ(storedNames(), (std::vector<std::u16string>{u"A", u"C", u"B"}));
  EXPECT_EQ(open()->getNames(), (WatermarkNameList{u"A", u"C", u"B"})) << "no longer hidden: nothing lost";

  // A deletion that is cancelled leaves the hidden one in place too.
  tesnav::testing::freshRoot();
  // The new root has dropped the list saved above, so these base_ documents are what the next
  // open() reads.
  users(R"("users", "users1")");
  entry(u"users", u"users", user("B"));
  entry(u"users", u"users1", user("B", R"(, "text_id": "wmk_text_secret")"));
  store = open();
  store->select(u"B");
  ASSERT_TRUE(store->removeCurrent());
  // revert() must also forget that the removal of B was to take the hidden one with it, or the
  // save that follows would still drop it.
  store->revert();
  store->save();
  EXPECT_EQ(storedNames(), (std::vector<std::u16string>{u"B", u"B"}));
}

TEST_F(Store, AWatermarkAddedOverAPresetIsStoredUnderItsOwnNameAndText) {
  presets();
  auto store = open();
  ASSERT_EQ(store->getCurrentValue(u"wmk_nameid"), u"wmk_name_secret");
  WatermarkEntryCheck check;
  // The settings passed in still carry the preset's wmk_nameid, copied by changed(). If add() kept
  // it, the entry would be stored by that key and not as "Mine", so the id must be blank
  // afterwards.
  ASSERT_TRUE(store->add(changed(*store, {{u"wmk_namestring", u"Mine"}, {u"wmk_text", u"PLAN"}}), check));
  EXPECT_EQ(store->getCurrentValue(u"wmk_nameid"), u"");
  store->save();
  EXPECT_EQ(storedNames(), (std::vector<std::u16string>{u"Mine"}));
  // Read back through a new store, so the text can only come from the written document.
  auto again = open();
  again->select(u"Mine");
  EXPECT_EQ(again->getCurrentValue(u"wmk_text"), u"PLAN");
}

TEST_F(Store, AnEmptyUserListHasNoEntryDocuments) {
  users(R"("users")");
  entry(u"users", u"users", user("A"));
  auto store = open();
  ASSERT_TRUE(store->removeCurrent());
  store->save();
  // An empty list is written out and not skipped: base_ still lists A, and the user's own document
  // is what takes its place.
  EXPECT_EQ(userFile(u"watermark_settings.json"), "{\"factory_watermarks\":[]}\n");
  EXPECT_TRUE(userFile(u"users.json").empty());
}

TEST_F(Store, StemsOfTheUserList) {
  lists_ = WatermarkListStorage::create(LocalStorage::create(u"Teska Driver", u"P1", &base_), wordings_);
  // Each argument is the name_id of one entry, nullptr standing for an entry without one. Returns
  // the file stems in the same order.
  auto stems = [&](const std::vector<const char16_t*>& nameIds) {
    WatermarkEntryList entries;
    for (const char16_t* id : nameIds) {
      WatermarkEntry e{{u"name", u"n"}};
      if (id) e[u"name_id"] = id;
      entries.push_back(e);
    }
    WatermarkNameList out;
    lists_->makeEntryNames(out, entries);
    return out;
  };
  // Without a name_id the stem follows the position: the first entry gets plain "users", the later
  // ones their index behind it.
  EXPECT_EQ(stems({nullptr, nullptr, nullptr}), (WatermarkNameList{u"users", u"users1", u"users2"}));
  // The second entry would be "users1" by its position, but the first already has that stem by its
  // name_id, so it becomes "users11". The third is not affected and stays "users2".
  EXPECT_EQ(stems({u"users1", nullptr, nullptr}), (WatermarkNameList{u"users1", u"users11", u"users2"}));
  // A name_id already given, or one that is no plain file name, gets a stem of its own.
  EXPECT_EQ(stems({nullptr, u"users"}), (WatermarkNameList{u"users", u"users1"}));
  // Only wm_mine is usable as a file name and is kept. The two with path separators fall back to
  // the stems of their positions, 0 and 1.
  EXPECT_EQ(stems({u"..\\..\\evil", u"a/b", u"wm_mine"}), (WatermarkNameList{u"users", u"users1", u"wm_mine"}));
  std::vector<const char16_t*> eleven(11, nullptr);
  // The index is written in hexadecimal: the eleventh entry has index 10, hence "a".
  EXPECT_EQ(stems(eleven).back(), u"usersa");
}

}  // namespace

namespace {

TEST_F(Store, ADocumentThatDoesNotParseGivesFewerWatermarksAndOneBox) {
  tesnav::msgbox::clearRecords();
  tesnav::msgbox::scriptReplies({IDOK, IDOK});
  users(R"("users", "users1")");
  entry(u"users", u"users", user("A"));
  // Breaks off after the name. B is not listed even though its name could still be read, and A is
  // not affected.
  entry(u"users", u"users1", R"({"settings": {"name": "B",)");
  auto store = open();
  EXPECT_EQ(store->getNames(), (WatermarkNameList{u"A"}));
  // Taken before the second open() below, so that only the boxes of the first one are counted.
  const auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"JSON Syntax Error");
  // A list document that does not parse: no user watermarks at all.
  users(R"("users")");
  // Replaces the valid list that users() has just put in place.
  base_.put(u".\\plugin\\watermark\\list\\users\\watermark_settings.json", "{ nope");
  EXPECT_TRUE(open()->getNames().empty());
}

// Empty pieces at the start and in the middle are kept, so "a;;b" gives three; only an empty piece
// at the end is dropped. "a;" therefore gives one piece and an empty text none at all.
TEST(SplitWideString, NeverKeepsAnEmptyLastPiece) {
  struct Case {
    const char16_t* text;
    WideStringList pieces;
  } cases[] = {{u"a;b", {u"a", u"b"}}, {u"a;;b", {u"a", u"", u"b"}}, {u"a;", {u"a"}}, {u";a", {u"", u"a"}}, {u"", {}}};
  for (const Case& c : cases) EXPECT_EQ(splitWideString(c.text, u";", false), c.pieces);
}

}  // namespace
