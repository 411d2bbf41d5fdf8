// The configuration list over a fake model, rendered into a recording hook:
// which settings a list file shows under their flags and conditions, their
// labels and values, tables in their three forms, and the lists that bad
// files and surplus group ends leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigListAgentFactory.h"
#include "ConfigListCoordinator.h"
#include "ControlHook.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "LocalStorage.h"
#include "MemoryStorage.h"
#include "MetaDataAdapter.h"
#include "StringUtil.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

// Each node as "path|name|text"; each walk starts the lines afresh.
class RecordingHook : public ControlHook {
 public:
  void beginWalk() override {
    lines.clear();
    ++walks;
  }
  void addNode(const std::u16string& path, const std::u16string& name, const std::u16string& text) override {
    // UTF-8 lets the cases compare with plain string literals.
    lines.push_back(WideToUtf8(path + u"|" + name + u"|" + text));
  }
  void endWalk() override {}
  std::vector<std::string> lines;
  int walks = 0;
};

using Lines = std::vector<std::string>;

class ConfigList : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::testing::freshRoot();  // also when the cases share one process
    base_.files.clear();
    caps_.items[u"duplex"] = FakeItem(u"pickone", u"off", u"off");
    caps_.items[u"duplex"].options = {u"off", u"opentoleft"};
    caps_.items[u"orientation"] = FakeItem(u"pickone", u"portrait", u"portrait");
    caps_.items[u"width"] = FakeItem(u"range", u"2100", u"2100", 0, 900, 3050);
    caps_.items[u"width"].magnification = 10;
    caps_.items[u"jobname"] = FakeItem(u"string", u"", u"");
    caps_.items[u"password"] = FakeItem(u"string", u"1234", u"");
    // Three rows of a page and a tray. The pages are not in numeric order and the last tray is
    // empty, so the table cases can tell stored order from sorted order and see what a blank cell
    // leaves.
    caps_.items[u"pages"] = FakeItem(u"table", u"10:tray2;9:tray1;5:;", u"", 0, 0, 10);
    caps_.items[u"pages"].columns = u"page:tray;";
    caps_.items[u"page"] = FakeItem(u"range", u"1", u"1", 0, 1, 999);
    caps_.items[u"tray"] = FakeItem(u"pickone", u"tray1", u"tray1");
    caps_.items[u"tray"].options = {u"tray1", u"tray2"};
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    model_ = DataModel::create(&meta_, nullptr, access_);
    storage_ = LocalStorage::create(u"Teska Driver", u"Office", &base_);
  }
  // The list of that list file (none for an empty text), rendered once.
  std::shared_ptr<ConfigListCoordinator> list(const std::string& file, bool listForm = false) {
    if (!file.empty()) base_.put(u".\\gui\\summary\\list.json", file);
    // Made anew after the put, so that the storage is created over a base that already holds the
    // list file.
    storage_ = LocalStorage::create(u"Teska Driver", u"Office", &base_);
    auto coordinator = ConfigListCoordinator::create(u"summary", model_, nullptr, nullptr, storage_,
                                                     u"local:gui/summary/list", listForm);
    coordinator->setView(hook_);
    coordinator->update();
    return coordinator;
  }
  Lines lines() const { return hook_->lines; }
  // Looks at entries directly below the root only. The closing bar in the prefix keeps a longer
  // name with the same beginning from matching.
  bool shows(const std::string& name) const {
    for (const std::string& line : hook_->lines)
      if (line.rfind("/summary|" + name + "|", 0) == 0) return true;
    return false;
  }

  // Members are destroyed from the bottom up, so model_ goes before the meta_ and caps_ it was
  // built on, and storage_ before base_.
  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<DataModel> model_;
  MemoryStorage base_;
  std::shared_ptr<LocalStorage> storage_;
  std::shared_ptr<RecordingHook> hook_ = std::make_shared<RecordingHook>();
};

TEST_F(ConfigList, PlainNamesAndItemObjectsShowTheirLabelAndValueInFileOrder) {
  // Below each setting comes a node named by the raw value, with the displayed text last: 2100 at
  // magnification 10 reads 210.0, and the password turns into eight asterisks whatever its length.
  // The name unknown to the model leaves no line.
  list(R"(["duplex", {"item": "width"}, "nosuch", {"item": "password"}])");
  EXPECT_EQ((Lines{"|summary|summary: ", "/summary|duplex|duplex: ", "/summary/duplex|off|off",
                   "/summary|width|width: ", "/summary/width|2100|210.0",
                   "/summary|password|password: ", "/summary/password|1234|********"}),
            lines());
}

TEST_F(ConfigList, FlagsAndConditionsDecideWhatIsShown) {
  struct Case {
    const char* entry;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*change)(FakeCapsDB&);
    bool shown;
  };
  auto none = [](FakeCapsDB&) {};
  auto disable = [](FakeCapsDB& caps) { caps.items[u"jobname"].disabled = 1; };
  auto hide = [](FakeCapsDB& caps) { caps.items[u"jobname"].hidden = 1; };
  auto name = [](FakeCapsDB& caps) { caps.items[u"jobname"].current = u"report"; };
  auto landscape = [](FakeCapsDB& caps) { caps.items[u"orientation"].current = u"landscape"; };
  // A disabled setting is dropped only under enabled_only and a blank one only under noblank_only,
  // while a hidden one is dropped without any flag. All conditions must hold: in the last case the
  // first does and the second does not. Spaces around the names and the operator make no
  // difference.
  const Case cases[] = {
      {R"({"item": "jobname"})", none, true},
      {R"({"item": "jobname", "enabled_only": true})", disable, false},
      {R"({"item": "jobname"})", disable, true},
      {R"({"item": "jobname", "enabled_only": "yes"})", disable, true},  // not a boolean: no flag
      {R"({"item": "jobname"})", hide, false},
      {R"({"item": "jobname", "noblank_only": true})", none, false},
      {R"({"item": "jobname", "noblank_only": true})", name, true},
      {R"({"item": "jobname", "conditions": ["orientation == landscape"]})", none, false},
      {R"({"item": "jobname", "conditions": [" orientation==landscape "]})", landscape, true},
      {R"({"item": "jobname", "conditions": ["orientation != landscape"]})", landscape, false},
      {R"({"item": "jobname", "conditions": ["orientation != landscape"]})", none, true},
      {R"({"item": "jobname", "conditions": ["nosuch == x"]})", none, true},                // no such feature
      {R"({"item": "jobname", "conditions": ["orientation == land-scape"]})", none, true},  // no condition
      {R"({"item": "jobname", "conditions": ["duplex == off", "orientation == landscape"]})", none, false},
  };
  for (const Case& c : cases) {
    // Runs again for each case to put the fake settings back, since the change of one case would
    // otherwise carry over into the next.
    SetUp();
    c.change(caps_);
    list(std::string("[") + c.entry + "]");
    EXPECT_EQ(c.shown, shows("jobname")) << c.entry;
  }
}

TEST_F(ConfigList, ChildrenFollowTheirSettingOneLevelDeeperAndLeaveWithIt) {
  const std::string file =
      R"([{"item": "duplex", "conditions": ["orientation == portrait"], "children": ["width", {"item": "jobname"}]},
          "orientation"])";
  list(file);
  // The children have the path /summary/duplex, the same level as the value node of duplex. The
  // blank jobname still gets a value node, with an empty name and an empty text.
  EXPECT_EQ((Lines{"|summary|summary: ", "/summary|duplex|duplex: ", "/summary/duplex|off|off",
                   "/summary/duplex|width|width: ", "/summary/duplex/width|2100|210.0",
                   "/summary/duplex|jobname|jobname: ", "/summary/duplex/jobname||",
                   "/summary|orientation|orientation: ", "/summary/orientation|portrait|portrait"}),
            lines());
  // Neither child has a condition of its own, so their absence below shows that they go with
  // duplex.
  caps_.items[u"orientation"].current = u"landscape";
  list(file);
  EXPECT_EQ(
      (Lines{"|summary|summary: ", "/summary|orientation|orientation: ", "/summary/orientation|landscape|landscape"}),
      lines());
}

TEST_F(ConfigList, TablesAreNestedSerializedOrCollectedByAColumn) {
  struct Case {
    const char* entry;
    bool listForm;
    Lines shown;
  };
  // In the nested form each row is a node named by its first cell, with the other cells below it;
  // the empty tray of page 5 gives no line. The list form joins the rows into one value.
  // Collecting puts the column's name in the heading but leaves the value under the path of the
  // table, and an unknown column gives an empty value.
  const Case cases[] = {
      {R"("pages")",
       false,
       {"/summary|pages|pages: ", "/summary/pages|10|page: 10", "/summary/pages/10|tray2|tray: tray2",
        "/summary/pages|9|page: 9", "/summary/pages/9|tray1|tray: tray1", "/summary/pages|5|page: 5"}},
      {R"("pages")",
       true,
       {"/summary|pages|pages: ", "/summary/pages|value|page: 10, tray: tray2, page: 9, tray: tray1, page: 5"}},
      // A range column in numeric order, a pick-one column in option order and each once.
      {R"({"item": "pages", "collected_by": "page"})",
       false,
       {"/summary|page|page: ", "/summary/pages|value|5, 9, 10"}},
      {R"({"item": "pages", "collected_by": "tray"})",
       true,
       {"/summary|tray|tray: ", "/summary/pages|value|tray1, tray2"}},
      {R"({"item": "pages", "collected_by": "nosuch"})", true, {"/summary|nosuch|nosuch: ", "/summary/pages|value|"}},
  };
  for (const Case& c : cases) {
    SetUp();
    list(std::string("[") + c.entry + "]", c.listForm);
    Lines shown = lines();
    // Relies on the heading being the first line of each rendering; erasing from an empty vector
    // would be undefined.
    shown.erase(shown.begin());  // the heading
    EXPECT_EQ(c.shown, shown) << c.entry << " " << c.listForm;
  }
}

TEST_F(ConfigList, FilesThatAreNoListShowOnlyTheHeading) {
  struct Case {
    const char* file;
    bool syntaxError;  // the storage tells the user of it
  };
  // Two of these are valid JSON but no array, and one is an array whose entries are neither names
  // nor objects. None of the three brings up a message.
  for (const Case& c : {Case{"", false}, Case{"not json", true}, Case{R"({"item": "duplex"})", false},
                        Case{R"("duplex")", false}, Case{"[7, null, true]", false}}) {
    SetUp();
    // Drops the records of the case before, so that the count below belongs to this case alone.
    tesnav::msgbox::reset();
    // The message box needs a scripted answer, as nobody is there to press a button.
    if (c.syntaxError) tesnav::msgbox::scriptReplies({IDOK});
    list(c.file);
    EXPECT_EQ((Lines{"|summary|summary: "}), lines()) << c.file;
    EXPECT_EQ(c.syntaxError ? 1u : 0u, tesnav::msgbox::records().size()) << c.file;
  }
}

TEST_F(ConfigList, AGivenItemIsShownInsteadOfTheListFile) {
  base_.put(u".\\gui\\summary\\list.json", R"(["orientation"])");
  storage_ = LocalStorage::create(u"Teska Driver", u"Office", &base_);
  auto coordinator =
      ConfigListCoordinator::create(u"summary", model_, nullptr, nullptr, storage_, u"local:gui/summary/list", true);
  coordinator->setView(hook_);
  // Added before the first update, when the list file has not been rendered yet. The file names
  // orientation, so its absence from the result shows that the file was passed over.
  coordinator->addEntry(u"duplex", {}, 0, coordinator->defaultKey());
  coordinator->update();
  EXPECT_EQ((Lines{"|summary|summary: ", "/summary|duplex|duplex: ", "/summary/duplex|off|off"}), lines());
}

TEST_F(ConfigList, MoreGroupEndsThanBeginningsDropTheLaterEntries) {
  // Without a list file only the root exists, so the groups below start directly under it.
  auto coordinator = list("");
  coordinator->beginGroup(u"duplex", {}, 0, u"nested");
  coordinator->addEntry(u"width", {}, 0, u"nested");
  // Closes duplex, which leaves the root as the current group.
  coordinator->endGroup();
  coordinator->endGroup();  // the root leaves the stack
  // With the stack empty there is no group to take this entry, so orientation is missing from the
  // result while the earlier entries stay.
  coordinator->addEntry(u"orientation", {}, 0, u"nested");
  coordinator->update();
  EXPECT_EQ((Lines{"|summary|summary: ", "/summary|duplex|duplex: ", "/summary/duplex|off|off",
                   "/summary/duplex|width|width: ", "/summary/duplex/width|2100|210.0"}),
            lines());
}

TEST_F(ConfigList, EveryChangeOfTheModelRendersTheListAgain) {
  // The pointer is kept because a coordinator released here could not render again. The condition
  // fails at first, as duplex starts as off.
  auto coordinator = list(R"([{"item": "width", "conditions": ["duplex == opentoleft"]}, "duplex"])");
  EXPECT_FALSE(shows("width"));
  // No update call follows: the change of the model alone has to bring the new rendering.
  ASSERT_TRUE(model_->setValue(u"duplex", u"opentoleft", true));
  EXPECT_TRUE(shows("width"));
  EXPECT_TRUE(std::find(hook_->lines.begin(), hook_->lines.end(), "/summary/duplex|opentoleft|opentoleft") !=
              hook_->lines.end());
}

TEST(ConfigListFactory, TheListViewGivesAThirdOfItsWidthToTheItemColumn) {
  struct Case {
    int32_t width, item, value;
  };
  // The third is rounded down and the value column takes the rest, so the two add up to the full
  // width: 100 gives 33 and 67, and 2 gives 0 and 2.
  for (const Case& c : {Case{100, 33, 67}, Case{2, 0, 2}, Case{0, 0, 0}}) {
    const std::vector<ListColumn> columns = ConfigListAgentFactory::listColumns(c.width);
    ASSERT_EQ(2u, columns.size());
    EXPECT_EQ(u"item", columns[0].name);
    EXPECT_EQ(c.item, columns[0].width) << c.width;
    EXPECT_EQ(u"value", columns[1].name);
    EXPECT_EQ(c.value, columns[1].width) << c.width;
  }
}

}  // namespace
