// The shortcut model over a fake capabilities database and a local storage
// whose driver data ships two factory shortcuts.
#include "ShortcutFixture.h"

namespace {

using namespace shortcut_test;

class ShortcutModelTest : public ShortcutFixture {};

// With no list in the user folder, the model takes the driver data's factory shortcuts and writes
// the list and the built-in documents itself. The second half starts again over driver data that
// already holds a user's list.
TEST_F(ShortcutModelTest, FirstStartTakesTheFactoryListAndMakesTheBuiltInDocuments) {
  auto shortcuts = create();
  ASSERT_TRUE(shortcuts);
  // With true, getNames answers the stored shortcuts alone. The built-in default and untitled only
  // come with false.
  EXPECT_EQ((Names{u"f_duplex", u"f_2up"}), shortcuts->getNames(true));
  EXPECT_TRUE(storage_->existsLocal(u"gui/shortcut", u"shortcut_settings")) << "saved in the user folder";
  EXPECT_EQ(u"untitled_comment", readStorageText(*storage_, u"gui/shortcut", u"untitled", u".comment_id"));
  EXPECT_TRUE(storage_->existsLocal(u"gui/shortcut", u"default"));
  EXPECT_EQ(ShortcutModel::DefaultMode, shortcuts->mode());
  // Three entries are shown for default and the two factory shortcuts, and the fourth is the
  // closing name, which is there even though the mode is not untitled.
  EXPECT_EQ((Names{u"default_name", u"f_duplex_name", u"Two up", u"untitled_name"}), currentNames())
      << "wording ids stand for missing wordings; untitled's name closes the list";
  EXPECT_EQ(u"default_name", JsonGetStringAt(storage_->tempDocument, u".shortcut_current_name"));

  // A user who already has shortcuts in the driver data gets nothing written.
  tesnav::testing::freshRoot();
  // This list names a shortcut in each member. Only f_2up is expected back, so a "shortcuts"
  // member wins over "factory_shortcuts" and the two are not merged.
  data_.files[u".\\gui\\shortcut\\shortcut_settings.json"] =
      R"({"shortcuts": ["f_2up"], "factory_shortcuts": ["f_duplex"]})";
  // The storage is made anew after the driver data changed and the root was emptied, so that
  // nothing of the first start is carried over.
  storage_ = newStorage();
  EXPECT_EQ((Names{u"f_2up"}), create()->getNames(true));
  EXPECT_FALSE(storage_->existsLocal(u"gui/shortcut", u"shortcut_settings"));
}

// A user's list that cannot be read is kept aside and told; the list is
// made again from the factory's shortcuts and the user's shortcut files,
// and a shortcut file that cannot be read drops out alone.
TEST_F(ShortcutModelTest, ADamagedListIsKeptAsideAndMadeAgainFromTheShortcutsThere) {
  // Four ways to be unreadable: JSON cut short, an empty file, an array where an object is due,
  // and an object whose "shortcuts" is a number. The last two parse well, so a check of syntax
  // alone would not catch them.
  const std::string damaged[] = {"{\"shortcuts\": [\"mine\"", "", "[1, 2]", "{\"shortcuts\": 7}"};
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    tesnav::testing::freshRoot();
    tesnav::msgbox::reset();
    storage_ = newStorage();
    // An ASSERT inside the lambda leaves only the lambda. A failed write is reported, but the test
    // runs on.
    const auto put = [&](const std::u16string& name, const std::string& json) {
      ASSERT_TRUE(storage_->writeFile(std::vector<uint8_t>(json.begin(), json.end()), u"gui/shortcut", name));
    };
    // One whole and one damaged shortcut file lie beside the damaged list, so the list made again
    // must take the first and leave out the second.
    put(u"mine.json", R"({"name": "Mine", "settings": {"duplex": "longedge"}})");
    put(u"broken.json", R"({"name": "Broken", "settings": )");
    put(u"shortcut_settings.json", text);
    tesnav::msgbox::scriptReplies({IDOK, IDOK});  // the damaged shortcut's syntax, then the list's
    auto shortcuts = create();
    ASSERT_TRUE(shortcuts);
    // The factory's shortcuts come first in their own order, then the user's file. The name broken
    // is absent.
    EXPECT_EQ((Names{u"f_duplex", u"f_2up", u"mine"}), shortcuts->getNames(true));
    std::vector<uint8_t> kept;
    ASSERT_TRUE(storage_->readFile(kept, u"gui/shortcut", u"shortcut_settings_damaged.json"));
    // The kept copy must match byte for byte, also for the empty text, so the user's content is
    // not rewritten on the way.
    EXPECT_EQ(text, std::string(kept.begin(), kept.end()));
    const auto boxes = tesnav::msgbox::records();
    ASSERT_FALSE(boxes.empty());
    // The list's message is the last box, after the one for broken.json, which is why back() is
    // looked at.
    EXPECT_NE(std::u16string::npos, boxes.back().text.find(u"shortcut_settings_damaged.json"));
    // The list made again is whole: the next session reads it as it is.
    tesnav::msgbox::reset();
    storage_ = newStorage();
    // No replies are scripted for this start, because neither the list nor the broken shortcut may
    // raise a box a second time.
    EXPECT_EQ((Names{u"f_duplex", u"f_2up", u"mine"}), create()->getNames(true));
    EXPECT_TRUE(tesnav::msgbox::records().empty());
  }

  // A listed shortcut whose file is damaged drops out; the others stay.
  tesnav::testing::freshRoot();
  storage_ = newStorage();
  // This list can be read, so it is followed as it stands: f_duplex is named only under
  // "factory_shortcuts" and does not come back, unlike in the cases above where the list was made
  // again.
  const std::string list = R"({"shortcuts": ["mine", "broken"], "factory_shortcuts": ["f_duplex"]})";
  ASSERT_TRUE(storage_->writeFile(std::vector<uint8_t>(list.begin(), list.end()), u"gui/shortcut",
                                  u"shortcut_settings.json"));
  const std::string mine = R"({"name": "Mine"})", broken = "{";
  storage_->writeFile(std::vector<uint8_t>(mine.begin(), mine.end()), u"gui/shortcut", u"mine.json");
  storage_->writeFile(std::vector<uint8_t>(broken.begin(), broken.end()), u"gui/shortcut", u"broken.json");
  tesnav::msgbox::scriptReplies({IDOK});  // the damaged shortcut, told with where it is kept
  EXPECT_EQ((Names{u"mine"}), create()->getNames(true));
}

// A shortcut file that holds no shortcut is kept aside and told once, in
// words, whether the list names it or no list is there; a list that is
// missing is made again from the shortcut files there, so that no shortcut
// whose file is there drops out.
TEST_F(ShortcutModelTest, ADamagedShortcutIsToldOnceAndAMissingListIsMadeFromTheFilesThere) {
  // The first three cases reach the damaged shortcut through the list, the last two through the
  // search of the folder. Both ways must end in the same single message and the same kept file.
  const struct Case {
    const char* name;
    const char* list;  // null: no list
    const char* broken;
  } cases[] = {
      {"a listed shortcut of a wrong type", R"({"shortcuts": ["mine", "broken"]})", "[1, 2]"},
      {"a listed shortcut without a name", R"({"shortcuts": ["mine", "broken"]})", R"({"settings": {}})"},
      {"a listed shortcut cut short", R"({"shortcuts": ["mine", "broken"]})", R"({"name": "Broken", )"},
      {"no list and a shortcut cut short", nullptr, R"({"name": "Broken", )"},
      {"no list and a shortcut of a wrong type", nullptr, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tesnav::testing::freshRoot();
    tesnav::msgbox::reset();
    storage_ = newStorage();
    const auto put = [&](const std::u16string& name, const std::string& json) {
      ASSERT_TRUE(storage_->writeFile(std::vector<uint8_t>(json.begin(), json.end()), u"gui/shortcut", name));
    };
    put(u"mine.json", R"({"name": "Mine", "settings": {"duplex": "longedge"}})");
    put(u"broken.json", c.broken);
    if (c.list) put(u"shortcut_settings.json", c.list);
    // With a list, only its readable entries remain. Without one, the factory's two shortcuts are
    // put before the file found in the folder.
    const Names expected = c.list ? Names{u"mine"} : Names{u"f_duplex", u"f_2up", u"mine"};
    tesnav::msgbox::scriptReplies({IDOK});
    EXPECT_EQ(expected, create()->getNames(true));
    const auto boxes = tesnav::msgbox::records();
    // Exactly one box is allowed. ASSERT is needed here because boxes[0] is read next.
    ASSERT_EQ(1u, boxes.size());
    // Position 0 means that the text begins with the wording id, which stands in for the missing
    // wording, followed at once by a line break.
    EXPECT_EQ(0u, boxes[0].text.find(u"warning_shortcut_damaged\n")) << "words, no parser's report";
    EXPECT_NE(std::u16string::npos, boxes[0].text.find(u"\\gui\\shortcut\\broken.json.damaged"));
    std::vector<uint8_t> kept;
    // The suffix goes behind the whole file name, so the kept file no longer ends in .json. The
    // damaged list above is named differently, with _damaged before the extension.
    ASSERT_TRUE(storage_->readFile(kept, u"gui/shortcut", u"broken.json.damaged"));
    EXPECT_EQ(c.broken, std::string(kept.begin(), kept.end()));
    // The next session tells nothing and keeps the list.
    tesnav::msgbox::reset();
    storage_ = newStorage();
    // The same names must come back although broken.json was damaged at the last start, which
    // shows that the repair was saved and not only held in memory.
    EXPECT_EQ(expected, create()->getNames(true));
    EXPECT_TRUE(tesnav::msgbox::records().empty());
  }
}

// An empty or missing initial name counts as default. A stored shortcut is taken as current only
// when the settings match it, so the fake is set up for each case before the model is made.
TEST_F(ShortcutModelTest, TheStoredInitialShortcutSetsTheMode) {
  const struct {
    const char16_t* initial;
    int32_t mode;
    const char16_t* current;
  } cases[] = {
      {u"default", ShortcutModel::DefaultMode, u"default"}, {u"", ShortcutModel::DefaultMode, u"default"},
      {nullptr, ShortcutModel::DefaultMode, u"default"},    {u"untitled", ShortcutModel::UntitledMode, u"untitled"},
      {u"f_2up", ShortcutModel::StoredMode, u"f_2up"},
  };
  for (const auto& c : cases) {
    storage_ = newStorage();
    if (c.initial) setInitial(c.initial);
    const bool twoUp = c.mode == ShortcutModel::StoredMode;  // the settings match the shortcut
    // The fake lives through the whole loop, so both items are set in each round. For f_2up they
    // are 2up and left, and for the others 1up and none.
    caps_.items[u"layout"].current = twoUp ? u"2up" : u"1up";
    caps_.items[u"staple"].current = twoUp ? u"left" : u"none";
    auto shortcuts = create();
    EXPECT_EQ(c.mode, shortcuts->mode()) << (c.initial ? WideToUtf8(c.initial) : "missing");
    EXPECT_EQ(c.current, shortcuts->getCurrentName());
  }
  // The calls were never cleared in the loop, so this covers all five starts at once.
  EXPECT_TRUE(caps_.calls.empty()) << "starting applies nothing";
}

// The stored initial name is not believed blindly: when the settings differ from that shortcut at
// the start, the model goes to untitled and writes that back as the initial name.
TEST_F(ShortcutModelTest, SettingsThatLeftTheInitialShortcutStartUntitled) {
  setInitial(u"f_duplex");  // duplex is off, the shortcut says longedge
  auto shortcuts = create();
  EXPECT_EQ(ShortcutModel::UntitledMode, shortcuts->mode());
  EXPECT_EQ(u"untitled", initial());
  // While the mode is untitled, getNames(false) puts default in front and untitled behind the
  // stored shortcuts. In the names shown, untitled_name therefore appears twice, once for this
  // entry and once as the closing name.
  EXPECT_EQ((Names{u"default", u"f_duplex", u"f_2up", u"untitled"}), shortcuts->getNames(false));
  EXPECT_EQ((Names{u"default_name", u"f_duplex_name", u"Two up", u"untitled_name", u"untitled_name"}), currentNames());
}

// Values the device refuses are noted per shortcut and left out when the model later looks for
// changes. Without that, a shortcut with one unavailable feature would turn untitled as soon as it
// was applied.
TEST_F(ShortcutModelTest, ApplyingSetsAllCoveredValuesInOneCallAndListsWhatDidNotTake) {
  auto shortcuts = create();
  shortcuts->select(u"f_duplex");
  ASSERT_EQ(1u, caps_.calls.size());
  // The whole set goes out as one call with its members in name order. Only duplex is off its
  // default here.
  EXPECT_EQ(R"(multi {"colorbw":"color","duplex":"longedge","finisher":"","layout":"1up","staple":"none"})",
            caps_.calls[0])
      << "@default and missing members take the item's default";
  EXPECT_EQ(ShortcutModel::StoredMode, shortcuts->mode());
  EXPECT_EQ(u"f_duplex", initial());
  EXPECT_TRUE(shortcuts->getUnavailableFeatures(u"f_duplex").empty());
  // The list of unavailable features lies in the temporary document under the model name and then
  // the shortcut id. An empty array must be there too, so that a reader can tell that the shortcut
  // was applied.
  EXPECT_TRUE(storage_->tempDocument["unavailable_features"]["Model M"]["f_duplex"].isArray()) << "written even empty";

  shortcuts->select(u"f_2up");
  // Of the values of f_2up only staple is reported, while layout did change to 2up, so one refused
  // value does not undo the rest.
  EXPECT_EQ((Names{u"staple"}), shortcuts->getUnavailableFeatures(u"f_2up"));
  EXPECT_EQ(u"2up", caps_.items[u"layout"].current);
  shortcuts->checkModified();
  EXPECT_EQ(ShortcutModel::StoredMode, shortcuts->mode()) << "a value that did not take never makes it untitled";

  // Clearing the recorded calls lets the next check compare the complete list with what this one
  // selection caused.
  caps_.calls.clear();
  shortcuts->select(u"default");
  // The default shortcut is applied by resetting the items, not by setting them to values, and
  // again in one call.
  EXPECT_EQ((std::vector<std::string>{R"(resetmulti ["duplex","layout","colorbw","staple","finisher"])"}), caps_.calls);
  caps_.calls.clear();
  // The value is changed directly in the fake, which records no call. The model learns of it only
  // through notifyUpdate.
  caps_.items[u"duplex"].current = u"shortedge";
  model_->notifyUpdate();  // the notifier hears of the change
  EXPECT_EQ(ShortcutModel::UntitledMode, shortcuts->mode());
  shortcuts->select(u"untitled");
  EXPECT_TRUE(caps_.calls.empty()) << "applying untitled changes nothing";
}

// Each listener has its own flags, which add up until takeChanges answers and clears them.
// Exclusivity decides who may take flags, not who gets them.
TEST_F(ShortcutModelTest, ListenersTakeTheirFlagsUnlessAnotherIsExclusive) {
  auto shortcuts = create();
  const int32_t a = shortcuts->addListener();
  const int32_t b = shortcuts->addListener();
  // The built-in default and untitled are dropped before comparing, which leaves f_duplex and
  // f_2up, the list already stored.
  shortcuts->storeNames({u"default", u"f_duplex", u"f_2up", u"untitled"});
  EXPECT_EQ(0, shortcuts->takeChanges(a)) << "the same stored list flags no one";
  // The same names in another order do count as a change, because the order is what the user sees.
  shortcuts->storeNames({u"default", u"f_2up", u"f_duplex"});
  EXPECT_EQ((Names{u"f_2up", u"f_duplex"}), shortcuts->getNames(true));
  // The list change was flagged before b became exclusive, yet a gets 0 below. Its flags are held
  // back, not lost.
  shortcuts->setExclusiveListener(b);
  shortcuts->setText(u"f_2up", u"comment", u"c");
  EXPECT_EQ(0, shortcuts->takeChanges(a));
  EXPECT_EQ(ShortcutModel::ListChanged | ShortcutModel::TextChanged, shortcuts->takeChanges(b));
  // After the commit a can take its flags again, both the earlier list change and the text change
  // made while b was exclusive.
  shortcuts->commit();
  EXPECT_EQ(ShortcutModel::ListChanged | ShortcutModel::TextChanged, shortcuts->takeChanges(a))
      << "flags kept accumulating";
  shortcuts->notifyListeners(ShortcutModel::TextChanged);
  shortcuts->removeListener(a);
  EXPECT_EQ(a, shortcuts->addListener()) << "the released id comes back";
  // Only TextChanged comes back, because the flags taken before were cleared. An entry outlives
  // removeListener with its pending flags.
  EXPECT_EQ(ShortcutModel::TextChanged, shortcuts->takeChanges(a)) << "with its entry";
  // An id that was never given out answers 0.
  EXPECT_EQ(0, shortcuts->takeChanges(77));
}

TEST_F(ShortcutModelTest, TextsFallBackOnWordingIdsAndRenamingEmptiesTheId) {
  auto shortcuts = create();
  const int32_t listener = shortcuts->addListener();
  // The last argument chooses the fallback: with true the wording id's text is used when the
  // shortcut has no name of its own, with false the answer is empty.
  EXPECT_EQ(u"f_duplex_name", shortcuts->getText(u"f_duplex", u"name", true));
  EXPECT_EQ(u"", shortcuts->getText(u"f_duplex", u"name", false));
  // Writing the text that is already shown must not count as renaming, or the name would stop
  // following its wording.
  shortcuts->setText(u"f_duplex", u"name", u"f_duplex_name");
  EXPECT_EQ(0, shortcuts->takeChanges(listener)) << "the name it already shows";
  shortcuts->setText(u"f_duplex", u"name", u"Both sides");
  EXPECT_EQ(u"Both sides", shortcuts->getText(u"f_duplex", u"name", true));
  const Json::Value* document = storage_->getDocument(u"gui/shortcut", u"f_duplex");
  // The member has to stay because an empty name_id overrides the one from the driver data, while
  // a missing one could let it show through again.
  ASSERT_TRUE(document && document->isMember("name_id"));
  EXPECT_EQ("", (*document)["name_id"].asString()) << "the id member stays, empty";
  EXPECT_EQ(ShortcutModel::TextChanged, shortcuts->takeChanges(listener));
}

TEST_F(ShortcutModelTest, RegisteringCapturesOnlyValuesOffTheirDefaults) {
  auto shortcuts = create();
  // All items are at their defaults here, so there is nothing to capture and the document gets no
  // "settings" member at all.
  const std::u16string plain = shortcuts->registerShortcut(u"Plain", u"");
  EXPECT_FALSE(storage_->getDocument(u"gui/shortcut", plain)->isMember("settings"));
  caps_.items[u"duplex"].current = u"longedge";
  const std::u16string duplex = shortcuts->registerShortcut(u"Mine", u"both sides");
  EXPECT_EQ(u"longedge", shortcuts->getValue(duplex, u"duplex"));
  EXPECT_EQ((Names{u"duplex"}), shortcuts->getExplicitFeatures(duplex));
  // New shortcuts are appended in the order of registering, behind the factory ones.
  EXPECT_EQ((Names{u"f_duplex", u"f_2up", plain, duplex}), shortcuts->getNames(true));
  // The mode is already that of a stored shortcut before select is called.
  EXPECT_EQ(ShortcutModel::StoredMode, shortcuts->mode());
  EXPECT_FALSE(storage_->existsLocal(u"gui/shortcut", duplex)) << "saved only at commit";
  shortcuts->select(duplex);
  shortcuts->commit();
  EXPECT_TRUE(storage_->existsLocal(u"gui/shortcut", duplex));
  // Index 4 follows from default, f_duplex, f_2up, Plain and then Mine.
  EXPECT_EQ(u"Mine", currentNames()[4]);
}

// Deleting takes the shortcut out of the list at once but leaves the device's values alone, so the
// settings no longer belong to a shortcut. Files are removed only by the commit.
TEST_F(ShortcutModelTest, DeletingTheCurrentShortcutLeavesTheSettingsUntitled) {
  auto shortcuts = create();
  shortcuts->select(u"f_2up");
  shortcuts->commit();
  std::vector<uint8_t> picture{'B', 'M'};
  ASSERT_TRUE(storage_->writeFile(picture, u"gui/img", u"list_f_2up.bmp"));
  ASSERT_TRUE(storage_->writeFile(picture, u"gui/img", u"other.bmp"));
  // The picture's name is built from the shortcut's id, which marks it as the shortcut's own and
  // lets the commit delete it.
  storeValueAtPath(*storage_, u"gui/shortcut", u"f_2up", u".bmp_name", u"list_f_2up.bmp");
  caps_.calls.clear();

  shortcuts->deleteShortcut(u"f_2up");
  EXPECT_EQ((Names{u"f_duplex"}), shortcuts->getNames(true));
  EXPECT_EQ(ShortcutModel::UntitledMode, shortcuts->mode());
  EXPECT_EQ(u"untitled", initial());
  EXPECT_TRUE(caps_.calls.empty()) << "no values applied";
  EXPECT_TRUE(storage_->existsLocal(u"gui/shortcut", u"f_2up")) << "the files stay until commit";
  shortcuts->deleteShortcut(u"default");
  shortcuts->commit();
  EXPECT_FALSE(storage_->existsLocal(u"gui/shortcut", u"f_2up"));
  EXPECT_FALSE(storage_->existsLocal(u"gui/img", u"list_f_2up.bmp"));

  // A picture name that is not the shortcut's own is never deleted.
  shortcuts->select(u"f_duplex");
  // The name other.bmp does not contain the id f_duplex, so the file must outlive the shortcut
  // that refers to it.
  storeValueAtPath(*storage_, u"gui/shortcut", u"f_duplex", u".bmp_name", u"other.bmp");
  shortcuts->deleteShortcut(u"f_duplex");
  shortcuts->commit();
  EXPECT_TRUE(storage_->existsLocal(u"gui/img", u"other.bmp"));
}

// Names must be unique among those shown, including that of the built-in default. Picture
// references are dropped both when exporting and when importing, since they name files of one
// user's folder.
TEST_F(ShortcutModelTest, ImportAcceptsOnlyNewUsableNamesAndExportDropsThePicture) {
  auto shortcuts = create();
  // The shortcut gets a picture name first, so that there is something for the export to leave
  // out.
  storeValueAtPath(*storage_, u"gui/shortcut", u"f_2up", u".bmp_name", u"list_f_2up.bmp");
  EXPECT_FALSE(shortcuts->exportShortcut(u"default", outsideWin("default.json")));
  ASSERT_TRUE(shortcuts->exportShortcut(u"f_2up", outsideWin("two.json")));
  Json::Value exported;
  std::string errors;
  ASSERT_TRUE(JsonParseText(tesnav::testing::readFile(outside("two.json")), exported, errors));
  EXPECT_EQ("Two up", exported["name"].asString());
  EXPECT_FALSE(exported.isMember("bmp_name"));

  EXPECT_EQ(u"", shortcuts->importShortcut(outsideWin("two.json"))) << "the name is taken";
  tesnav::testing::writeFile(outside("mine.json"),
                             R"({"name": "Mine", "bmp_name": "..\\..\\x", "bmp_name_id": "y", "settings": {}})");
  // The name default_name is what the built-in default shows here, so this file is refused as a
  // repeated name.
  tesnav::testing::writeFile(outside("default.json"), R"({"name": "default_name"})");
  tesnav::testing::writeFile(outside("noname.json"), R"({"comment": "c"})");
  tesnav::testing::writeFile(outside("broken.json"), "{name");
  tesnav::msgbox::scriptReplies({IDOK});
  for (const char* refused : {"default.json", "noname.json", "broken.json", "missing.json"})
    EXPECT_EQ(u"", shortcuts->importShortcut(outsideWin(refused))) << refused;
  EXPECT_EQ(u"", shortcuts->importShortcut(u""));
  // None of the refused imports may leave an entry behind.
  EXPECT_EQ((Names{u"f_duplex", u"f_2up"}), shortcuts->getNames(true));

  const std::u16string mine = shortcuts->importShortcut(outsideWin("mine.json"));
  ASSERT_FALSE(mine.empty());
  EXPECT_EQ((Names{u"f_duplex", u"f_2up", mine}), shortcuts->getNames(true));
  const Json::Value* document = storage_->getDocument(u"gui/shortcut", mine);
  ASSERT_TRUE(document);
  EXPECT_FALSE(document->isMember("bmp_name") || document->isMember("bmp_name_id")) << "the file's picture is dropped";
  // The first import is not committed yet, but its name already counts as taken.
  EXPECT_EQ(u"", shortcuts->importShortcut(outsideWin("mine.json"))) << "a second import repeats the name";

  // Rolling back forgets the uncommitted import: it leaves the list and nothing of it is on disk.
  shortcuts->rollBack();
  EXPECT_FALSE(storage_->existsLocal(u"gui/shortcut", mine));
  EXPECT_EQ((Names{u"f_duplex", u"f_2up"}), shortcuts->getNames(true));
}

}  // namespace
