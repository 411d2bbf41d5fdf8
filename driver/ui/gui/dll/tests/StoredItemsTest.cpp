// Items of a page that keep their values in the user's storage, built from a
// definition with the session's registered types, and a script run from a
// screen: what each stores where, and what a script changes.
#include <gtest/gtest.h>

#include <map>

#include "Application.h"
#include "ControlIdPool.h"
#include "commctrl.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "GuiContainer.h"
#include "InputChecker.h"
#include "LayoutRepository.h"
#include "LocalStorage.h"
#include "MetaDataAdapter.h"
#include "RegisterGuiTypes.h"
#include "ScreenContext.h"
#include "StorageFileAccess.h"
#include "UriValues.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

// The driver's own files, in memory.
class BaseFiles : public StorageFileAccess {
 public:
  // Keys are compared as whole strings, so a test must spell a path as the storage asks for it:
  // the resource local:script/lua/copies.lua is looked up as .\script\lua\copies.lua.
  std::map<std::u16string, std::string> files;
  std::vector<std::u16string> list(const std::u16string&) const override { return {}; }
  bool read(const std::u16string& path, std::vector<uint8_t>& bytes) const override {
    // An unknown path returns false and leaves the caller's bytes as they were; a known but empty
    // file returns true with no bytes.
    const auto found = files.find(path);
    if (found == files.end()) return false;
    bytes.assign(found->second.begin(), found->second.end());
    return true;
  }
  // Refusing every write keeps the files as the test filled them in.
  bool write(const std::u16string&, const std::vector<uint8_t>&) const override { return false; }
  FileDateTime fileTime(const std::u16string&) const override { return {}; }
};

// The page window hands its control messages to the page's container, as a screen does.
ScreenComponent* g_page = nullptr;
// While g_page is null, which is so during creation, building and teardown, messages go to the
// default procedure. Later the container is asked first, and its result counts only if it reports
// the message as handled.
LRESULT CALLBACK pageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (g_page && g_page->onCommand(window, message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

// A test first fills the temporary document or the base files, then calls build(), works the
// controls as a user would and reads back through stored(), caps_ or the storage. A script test
// skips build() and hands context_ to an Application of its own.
class StoredItems : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::ui::reset();
    tesnav::msgbox::reset();
    InitCommonControls();
    // A range from 1 to 999 that starts at 1, so the 3 and the 7 set by the tests are inside it
    // and differ from the start.
    caps_.items[u"copies"] = {u"range", u"1", u"1", 0, 1, 999};
    // create() hands out a plain pointer, which the shared pointer takes over. The storage is
    // given the address of base_, so files a test adds to that map later can still be read.
    storage_ = std::shared_ptr<LocalStorage>(LocalStorage::create(u"Tesnav Driver", u"storeditems", &base_));
    WNDCLASSW pageClass{};
    pageClass.lpfnWndProc = pageProc;
    pageClass.lpszClassName = u"StoredItemsPage";
    RegisterClassW(&pageClass);
    // The window has to exist before the input checker is created on it and before the context
    // carries it to the items.
    window_ = CreateWindowExW(0, u"StoredItemsPage", u"page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    model_ = DataModel::create(&meta_, nullptr, access_);
    checker_ = InputChecker::create(window_, &meta_);
    repository_ = std::make_shared<LayoutRepository>(storage_, u"gui/layout");
    // The definitions name their types as text, such as Gui::EditBox::Util, so the types are
    // registered before build() asks the repository for a page.
    registerGuiTypes(*repository_);
    // Page items and scripts receive this one shared context, so both work on the same model and
    // storage that the tests inspect.
    context_->window = window_;
    context_->metaData = &meta_;
    context_->controlIdPool = pool_;
    context_->dataModel = model_;
    context_->localStorage = storage_;
    context_->inputChecker = checker_;
    context_->layoutRepository = repository_;
  }
  void TearDown() override {
    // No definition exists when a test did not call build(), as in the script test.
    if (definition_) definition_->builder()->finish();
    // Cleared before the container is released and the window destroyed: DestroyWindow still sends
    // messages, and pageProc would otherwise follow a pointer to a container that is gone.
    g_page = nullptr;
    root_.reset();
    DestroyWindow(window_);
    tesnav::msgbox::reset();
  }
  // The page's modules built and shown; the page container.
  std::shared_ptr<GuiContainer> build(const std::string& modules) {
    // The text is set between the brackets of the modules array, so callers pass objects separated
    // by commas, without brackets of their own.
    definition_ =
        repository_->getDefinition(u"page_stored", R"({"type": "Screen::PropertyPage", "modules": [)" + modules + "]}");
    if (!definition_) return nullptr;
    // Both parameters are set before build() runs. Definitions reach them by these names: the
    // action call::application.setValue refers to the one called application.
    definition_->builder()->setParameter(makeParameter(u"context", u"ScreenContext", context_));
    definition_->builder()->setParameter(makeParameter(
        u"application", u"Application", std::make_shared<Application>(context_, std::vector<DefinitionParameter>())));
    definition_->builder()->build();
    // The casts are unchecked and go in two steps, first to ScreenComponent and then down to
    // GuiContainer, so the page type must really build a GuiContainer.
    root_ = std::static_pointer_cast<GuiContainer>(
        std::static_pointer_cast<ScreenComponent>(getBuiltObject(definition_, u"page_stored")));
    if (!root_) return nullptr;
    // Set only once the page is complete, so messages sent while its controls are being created do
    // not reach a half-built container.
    g_page = root_.get();
    // Texts first, then the model's update, so the controls are filled by the time a test reads
    // them.
    root_->updateText();
    model_->notifyUpdate();
    return root_;
  }
  // Looks only at direct children of the page window and counts those of one class in sibling
  // order, starting from 0. The tests count on this matching the order in the definition. An index
  // past the last match gives null.
  HWND control(const char16_t* className, int index = 0) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (tesnav::ui::className(child) == className) found.push_back(child);
    return index < static_cast<int>(found.size()) ? found[static_cast<size_t>(index)] : nullptr;
  }
  std::u16string stored(const std::u16string& uri) { return readTextByUri(storage_.get(), uri); }

  // Members are destroyed from last to first, so base_, caps_ and meta_ stand ahead of the
  // storage, model and checker that are given their addresses.
  BaseFiles base_;
  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  HWND window_ = nullptr;
  std::shared_ptr<LocalStorage> storage_;
  std::shared_ptr<ControlIdPool> pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<DataModel> model_;
  std::shared_ptr<InputChecker> checker_;
  std::shared_ptr<LayoutRepository> repository_;
  std::shared_ptr<ScreenContext> context_ = std::make_shared<ScreenContext>();
  std::shared_ptr<DefinitionLoader> definition_;
  std::shared_ptr<GuiContainer> root_;
};

TEST_F(StoredItems, GivenItemsWinOverTheirUriAndAnEmptyListTakesIt) {
  // The list is filled before build(), because the items take their entries from it when the page
  // is made.
  storage_->tempDocument["sizes"].append("S");
  storage_->tempDocument["sizes"].append("M");
  ASSERT_TRUE(build(R"(
      {"type": "Gui::ComboBox::Util", "name": "given", "params": {"x": 5, "y": 20, "width": 80, "height": 90,
       "refer_wordings": false, "items": ["A", "B"], "items_uri": "temp:.sizes"}},
      {"type": "Gui::ComboBox::Util", "name": "listed", "params": {"x": 5, "y": 60, "width": 80,
       "refer_wordings": false, "items": [], "items_uri": "temp:.sizes", "store_uri": "temp:.size"}},
      {"type": "Gui::ListBox::Util", "name": "lines", "params": {"x": 100, "y": 20, "width": 80, "height": 40,
       "refer_wordings": false, "items_uri": "temp:.sizes", "store_uri": "temp:.line"}})"));
  // Index 0 is the box with its own A and B, which ignores the URI. Index 1 has an empty list and
  // so falls back to S and M.
  EXPECT_EQ((std::vector<std::u16string>{u"A", u"B"}), tesnav::ui::items(control(u"ComboBoxEx32", 0)));
  EXPECT_EQ((std::vector<std::u16string>{u"S", u"M"}), tesnav::ui::items(control(u"ComboBoxEx32", 1)));
  // Choosing entry 1 stores its text, M, and not its position.
  tesnav::ui::selectItem(control(u"ListBox"), 1);
  EXPECT_EQ(u"M", stored(u"temp:.line"));
}

TEST_F(StoredItems, AMaskedTextIsKeptOnlyInMemory) {
  ASSERT_TRUE(build(R"(
      {"type": "Gui::EditBox::Util", "name": "pin_local", "params": {"x": 5, "y": 20, "width": 80, "mask": true,
       "resource_uri": "local:gui/user/entries?path=.pin"}},
      {"type": "Gui::EditBox::Util", "name": "pin_temp", "params": {"x": 5, "y": 60, "width": 80, "mask": true,
       "resource_uri": "temp:.pin"}})"));
  // The same text goes into both boxes, first the one bound to the local document, then the one
  // bound to the temporary one, so only the kind of storage can make the results differ.
  for (int i = 0; i < 2; ++i) {
    SetFocus(control(u"Edit", i));
    tesnav::ui::type(u"4711");
  }
  EXPECT_EQ(u"", stored(u"local:gui/user/entries?path=.pin"));
  EXPECT_EQ(u"4711", stored(u"temp:.pin"));
  // Neither box leaves a document marked as changed: the local value was not taken, and the
  // temporary one does not count as a change.
  EXPECT_TRUE(storage_->changedDocuments().empty());
}

TEST_F(StoredItems, ATooShortTextIsRefusedByTheScreensCheck) {
  ASSERT_TRUE(build(R"(
      {"type": "Gui::EditBox::Util", "name": "comment", "params": {"x": 5, "y": 20, "width": 80, "min": 3, "max": 40,
       "resource_uri": "local:gui/user/entries?path=.comment"}},
      {"type": "Gui::EditBox::Util", "name": "notes", "params": {"x": 5, "y": 60, "width": 80, "height": 0}})"));
  // The notes item states a height, if only 0, and comes out as a multi-line box.
  EXPECT_NE(0, GetWindowLongW(control(u"Edit", 1), GWL_STYLE) & ES_MULTILINE);
  SetFocus(control(u"Edit", 0));
  tesnav::ui::type(u"ab");
  // Two characters are below the minimum of 3, yet they are stored at once: the limit is not
  // enforced while typing but by check().
  EXPECT_EQ(u"ab", stored(u"local:gui/user/entries?path=.comment"));
  // Both keystrokes went to the same document, so it is counted once.
  EXPECT_EQ(1u, storage_->changedDocuments().size());
  EXPECT_FALSE(checker_->check(false));
  // Typing goes on at the end, giving abc, whose three characters just meet the minimum.
  tesnav::ui::type(u"c");
  EXPECT_TRUE(checker_->check(false));
}

TEST_F(StoredItems, AGroupBoxFramesItsNestedItemsOrOnlyGroupsThem) {
  auto page = build(R"(
      {"type": "Gui::GroupBox", "name": "framed", "params": {"x": 2, "y": 2, "width": 190, "height": 80,
       "label": {"text": "Who"}},
       "modules": [{"type": "Gui::EditBox::Util", "name": "inner", "params": {"x": 5, "y": 20, "width": 80}}]},
      {"type": "Gui::GroupBox", "name": "plain", "params": {"x": 2, "y": 90, "width": 0, "height": 80},
       "modules": [{"type": "Gui::EditBox::Util", "name": "other", "params": {"x": 5, "y": 110, "width": 80}}]})");
  ASSERT_TRUE(page);
  // Only the two group boxes are children of the page; the edit boxes belong to their groups.
  ASSERT_EQ(2u, page->children().size());
  std::vector<std::u16string> frames;
  // The kind of a button is a number in the low four bits, not a flag of its own, so the bits are
  // masked and compared. BS_GROUPBOX is 7, and a bare bit test would also match check boxes.
  for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (tesnav::ui::className(child) == u"Button" && (GetWindowLongW(child, GWL_STYLE) & 0xF) == BS_GROUPBOX)
      frames.push_back(tesnav::ui::text(child));
  EXPECT_EQ(std::vector<std::u16string>{u"Who"}, frames);  // no frame without a width
  // The item of the frameless group is created all the same, and as a direct child of the page
  // window, since control() finds it there.
  EXPECT_NE(nullptr, control(u"Edit", 1));
}

TEST_F(StoredItems, AScriptSetsAValueThroughTheScreensModelAndAnswers) {
  // Lua evaluates the joined parts from left to right, so set() has run before get() reads the
  // value. That is why the answer is "copies true of 3" and not "of 1".
  base_.files[u".\\script\\lua\\copies.lua"] =
      "Tesk.require('Tesk.CapsDB')\n"
      "Tesk.require('Tesk.Window')\n"
      "Tesk.Window.alert('copies ' .. tostring(Tesk.CapsDB.set('copies', '3')) .. ' of ' ..\n"
      "                  tostring(Tesk.CapsDB.get('copies')))\n";
  base_.files[u".\\script\\lua\\broken.lua"] = "error('stop')\n";
  std::vector<tesnav::msgbox::Record> shown;
  // Both replies are queued before the scripts run, because a box waits for its answer: the first
  // serves the alert, the second the report of the failing script.
  tesnav::msgbox::expect(IDOK, [&](const tesnav::msgbox::Record& box) { shown.push_back(box); });
  tesnav::msgbox::expect(IDOK, [&](const tesnav::msgbox::Record& box) { shown.push_back(box); });
  Application application(context_, {});
  application.doLua(u"local:script/lua/copies.lua");
  EXPECT_EQ(u"3", caps_.items[u"copies"].current);
  // The error ends this script in a message box and leaves the value set by the earlier one alone.
  application.doLua(u"local:script/lua/broken.lua");
  EXPECT_EQ(u"3", caps_.items[u"copies"].current);
  ASSERT_EQ(2u, shown.size());
  EXPECT_EQ(u"copies true of 3", shown[0].text);
  EXPECT_EQ(u"Lua Error", shown[1].caption);
  application.doLua(u"not a resource");  // runs nothing, shows nothing
  EXPECT_EQ(2u, tesnav::msgbox::records().size());
}

TEST_F(StoredItems, APureButtonRunsExactlyItsActions) {
  ASSERT_TRUE(build(R"(
      {"type": "Gui::PushButton::Pure", "name": "seven", "params": {"x": 5, "y": 20, "width": 80, "height": 22,
       "balloon_mode": "none", "actions": ["call::application.setValue", "copies", "7"]}},
      {"type": "Gui::PushButton::Pure", "name": "idle", "params": {"x": 5, "y": 60, "width": 80, "height": 22}})"));
  // The button without actions is clicked first, while copies is still 1; after the other click an
  // unwanted change could not be told from the wanted one.
  tesnav::ui::click(control(u"Button", 1));
  EXPECT_EQ(u"1", caps_.items[u"copies"].current);
  // The click reaches the page as a control message, passes through pageProc to the container and
  // runs the action, whose remaining entries, copies and 7, are its arguments.
  tesnav::ui::click(control(u"Button", 0));
  EXPECT_EQ(u"7", caps_.items[u"copies"].current);
}

TEST_F(StoredItems, AReadOnlyTextShowsTheStoredTextOrTheLinesOfAStoredList) {
  storage_->tempDocument["note"] = "Kept";
  storage_->tempDocument["lines"].append("one");
  storage_->tempDocument["lines"].append("two");
  ASSERT_TRUE(build(R"(
      {"type": "Gui::Text::Util", "name": "note", "params": {"x": 5, "y": 20, "width": 80, "resource_uri": "temp:.note"}},
      {"type": "Gui::Text::Util", "name": "lines", "params": {"x": 5, "y": 60, "width": 80, "height": 40,
       "resource_uri": "temp:.lines"}})"));
  EXPECT_EQ(u"Kept", tesnav::ui::text(control(u"Edit", 0)));
  // Every line is closed by a line break, the last one included.
  EXPECT_EQ(u"one\r\ntwo\r\n", tesnav::ui::text(control(u"Edit", 1)));
  // The note states no height and gets 22.
  EXPECT_EQ(22, tesnav::ui::windowRect(control(u"Edit", 0)).bottom - tesnav::ui::windowRect(control(u"Edit", 0)).top);
}

// The reasons of a balloon are never cut: a stored text taller than its box
// gets a vertical bar, one that fits none.
TEST_F(StoredItems, AReadOnlyTextScrollsWhenItsLinesDoNotFit) {
  // Twelve lines, reason 0 to reason 11, are too many for a height of 60, while the single line of
  // the other list fits; both boxes have the same size, so only the text decides about the bar.
  for (int i = 0; i < 12; ++i) storage_->tempDocument["many"].append("reason " + std::to_string(i));
  storage_->tempDocument["few"].append("one reason");
  ASSERT_TRUE(build(R"(
      {"type": "Gui::Text::Util", "name": "many", "params": {"x": 5, "y": 20, "width": 120, "height": 60,
       "resource_uri": "temp:.many"}},
      {"type": "Gui::Text::Util", "name": "few", "params": {"x": 5, "y": 90, "width": 120, "height": 60,
       "resource_uri": "temp:.few"}})"));
  EXPECT_TRUE(GetWindowLongPtrW(control(u"Edit", 0), GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongPtrW(control(u"Edit", 1), GWL_STYLE) & WS_VSCROLL);
}

}  // namespace
